/*
 * Raises the class library's exceptions and turns them into messages. They are thrown as pointers:
 * the memory, resource and invalid-argument ones to static objects, the COM and file ones to new
 * heap objects, so a handler releases them through Delete() and not with a plain delete. The
 * GetErrorMessage overrides choose a text and leave the caller's buffer to CopyMessage. A Win32
 * file error is first translated into a cause by table, and the cause later selects the text.
 */
#include "platform/mfc/exception.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/win32/errors.h"
#include "platform/win32/utf8.h"

namespace {

// Copies a message into the caller's buffer, cut to fit.
BOOL CopyMessage(const CString& message, LPTSTR error, UINT maxError, PUINT helpContext) {
    // Reset before the buffer is checked, so the help context is 0 even when the call returns
    // FALSE.
    if (helpContext)
        *helpContext = 0;
    if (!error || maxError == 0)
        return FALSE;
    // One place is kept for the terminator; the test for 0 above stops maxError - 1 from wrapping
    // around. With maxError 5, "Out of memory." is cut to "Out " and a zero, and the result is
    // still TRUE.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(message.GetLength()), maxError - 1);
    std::wmemcpy(error, message.GetString(), length);
    error[length] = 0;
    return TRUE;
}

// The texts of the generic COM results; others fall back to their Win32 error.
struct ResultText {
    SCODE sc;
    const wchar_t* text;
};
constexpr ResultText kResultTexts[] = {
    {E_FAIL, L"Unspecified error"},
    {E_NOTIMPL, L"Not implemented"},
    {E_NOINTERFACE, L"No such interface supported"},
    {E_POINTER, L"Invalid pointer"},
    {E_ABORT, L"Operation aborted"},
    {E_UNEXPECTED, L"Catastrophic failure"},
    {E_OUTOFMEMORY, L"Not enough memory"},
    {E_INVALIDARG, L"The parameter is incorrect."},
};

// The table is searched first because E_OUTOFMEMORY (0x8007000E) and E_INVALIDARG (0x80070057)
// carry the Win32 facility themselves and could otherwise get the C library's text.
CString ResultMessage(SCODE sc) {
    for (const ResultText& entry : kResultTexts)
        if (entry.sc == sc)
            return entry.text;
    constexpr DWORD kFacilityWin32 = 7;
    DWORD code = static_cast<DWORD>(sc);
    // For 0x80070005 the shift gives 0x8007 and the mask, which drops the top three bits, leaves
    // 7; the low word 5 is ERROR_ACCESS_DENIED. When the lookup yields 0, control falls through to
    // the plain number below.
    if (((code >> 16) & 0x1FFF) == kFacilityWin32)
        if (int posixError = platform::ErrnoFromWin32Error(code & 0xFFFF))
            return platform::Utf8ToWide(std::strerror(posixError)).c_str();
    CString message;
    message.Format(L"Error 0x%08X", code);
    return message;
}

// "%1" stands for the file name.
const wchar_t* const kFileCauseTexts[] = {
    L"No error occurred while accessing %1.",                           // none
    L"An unspecified error occurred while accessing %1.",               // genericException
    L"%1 was not found.",                                               // fileNotFound
    L"All or part of the path of %1 is invalid.",                       // badPath
    L"%1 could not be opened because too many files are open.",         // tooManyOpenFiles
    L"Access to %1 was denied.",                                        // accessDenied
    L"An invalid file handle was used with %1.",                        // invalidFile
    L"%1 could not be removed because it is the current folder.",       // removeCurrentDir
    L"%1 could not be created because the folder is full.",             // directoryFull
    L"Seeking in %1 failed.",                                           // badSeek
    L"A hardware error occurred while accessing %1.",                   // hardIO
    L"A sharing violation occurred while accessing %1.",                // sharingViolation
    L"A lock violation occurred while accessing %1.",                   // lockViolation
    L"The disk became full while accessing %1.",                        // diskFull
    L"An attempt was made to access %1 past its end.",                  // endOfFile
};

// Win32 errors and the file cause each stands for.
struct OsErrorCause {
    DWORD error;
    int cause;
};
// OsErrorToException takes the first match from the top, so a code listed twice would keep its
// earlier cause. ERROR_SUCCESS is listed so that 0 gives none; codes not in the table become
// genericException.
constexpr OsErrorCause kOsErrorCauses[] = {
    {ERROR_SUCCESS, CFileException::none},
    {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
    {ERROR_INVALID_HANDLE, CFileException::fileNotFound},
    {ERROR_NO_MORE_FILES, CFileException::fileNotFound},
    {ERROR_DISK_CHANGE, CFileException::fileNotFound},
    {ERROR_PATH_NOT_FOUND, CFileException::badPath},
    {ERROR_INVALID_DRIVE, CFileException::badPath},
    {ERROR_NOT_SAME_DEVICE, CFileException::badPath},
    {ERROR_WRONG_DISK, CFileException::badPath},
    {ERROR_DUP_NAME, CFileException::badPath},
    {ERROR_BAD_NETPATH, CFileException::badPath},
    {ERROR_DEV_NOT_EXIST, CFileException::badPath},
    {ERROR_BAD_NET_NAME, CFileException::badPath},
    {ERROR_SHARING_PAUSED, CFileException::badPath},
    {ERROR_ALREADY_ASSIGNED, CFileException::badPath},
    {ERROR_BUFFER_OVERFLOW, CFileException::badPath},
    {ERROR_INVALID_NAME, CFileException::badPath},
    {ERROR_INVALID_LEVEL, CFileException::badPath},
    {ERROR_NO_VOLUME_LABEL, CFileException::badPath},
    {ERROR_DIR_NOT_ROOT, CFileException::badPath},
    {ERROR_LABEL_TOO_LONG, CFileException::badPath},
    {ERROR_BAD_PATHNAME, CFileException::badPath},
    {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
    {ERROR_META_EXPANSION_TOO_LONG, CFileException::badPath},
    {ERROR_DIRECTORY, CFileException::badPath},
    {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
    {ERROR_SHARING_BUFFER_EXCEEDED, CFileException::tooManyOpenFiles},
    {ERROR_TOO_MANY_NAMES, CFileException::tooManyOpenFiles},
    {ERROR_NO_MORE_SEARCH_HANDLES, CFileException::tooManyOpenFiles},
    {ERROR_ACCESS_DENIED, CFileException::accessDenied},
    {ERROR_INVALID_ACCESS, CFileException::accessDenied},
    {ERROR_WRITE_PROTECT, CFileException::accessDenied},
    {ERROR_WRITE_FAULT, CFileException::accessDenied},
    {ERROR_NETWORK_BUSY, CFileException::accessDenied},
    {ERROR_BAD_NET_RESP, CFileException::accessDenied},
    {ERROR_NETNAME_DELETED, CFileException::accessDenied},
    {ERROR_NETWORK_ACCESS_DENIED, CFileException::accessDenied},
    {ERROR_REQ_NOT_ACCEP, CFileException::accessDenied},
    {ERROR_FILE_EXISTS, CFileException::accessDenied},
    {ERROR_CANNOT_MAKE, CFileException::accessDenied},
    {ERROR_INVALID_PASSWORD, CFileException::accessDenied},
    {ERROR_BUSY, CFileException::accessDenied},
    {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
    {ERROR_SWAPERROR, CFileException::accessDenied},
    {ERROR_BAD_FORMAT, CFileException::invalidFile},
    {ERROR_NOT_DOS_DISK, CFileException::invalidFile},
    {ERROR_BAD_REM_ADAP, CFileException::invalidFile},
    {ERROR_BAD_DEV_TYPE, CFileException::invalidFile},
    {ERROR_INVALID_TARGET_HANDLE, CFileException::invalidFile},
    {ERROR_INVALID_ORDINAL, CFileException::invalidFile},
    {ERROR_INVALID_EXE_SIGNATURE, CFileException::invalidFile},
    {ERROR_BAD_EXE_FORMAT, CFileException::invalidFile},
    {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
    {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
    {ERROR_BAD_UNIT, CFileException::hardIO},
    {ERROR_NOT_READY, CFileException::hardIO},
    {ERROR_BAD_COMMAND, CFileException::hardIO},
    {ERROR_CRC, CFileException::hardIO},
    {ERROR_ADAP_HDW_ERR, CFileException::hardIO},
    {ERROR_UNEXP_NET_ERR, CFileException::hardIO},
    {ERROR_NET_WRITE_FAULT, CFileException::hardIO},
    {ERROR_INVALID_CATEGORY, CFileException::hardIO},
    {ERROR_OPERATION_ABORTED, CFileException::hardIO},
    {ERROR_IO_INCOMPLETE, CFileException::hardIO},
    {ERROR_IO_PENDING, CFileException::hardIO},
    {ERROR_BAD_LENGTH, CFileException::badSeek},
    {ERROR_SEEK, CFileException::badSeek},
    {ERROR_SECTOR_NOT_FOUND, CFileException::badSeek},
    {ERROR_READ_FAULT, CFileException::badSeek},
    {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
    {ERROR_SEEK_ON_DEVICE, CFileException::badSeek},
    {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
    {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
    {ERROR_DRIVE_LOCKED, CFileException::lockViolation},
    {ERROR_LOCK_FAILED, CFileException::lockViolation},
    {ERROR_HANDLE_EOF, CFileException::endOfFile},
    {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
    {ERROR_DISK_FULL, CFileException::diskFull},
    {ERROR_NO_SPOOL_SPACE, CFileException::directoryFull},
};

}  // namespace

// Static exceptions have auto-delete off, so for them this does nothing. Otherwise the object is
// gone afterwards, and a handler must fetch its message before calling this.
void CException::Delete() {
    if (m_bAutoDelete)
        delete this;
}

// The base class has no text of its own. Copying an empty message still leaves the caller's buffer
// terminated, while FALSE says that there is nothing to show.
BOOL CException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
    CopyMessage(CString(), error, maxError, helpContext);
    return FALSE;
}

BOOL CMemoryException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
    return CopyMessage(L"Out of memory.", error, maxError, helpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
    return CopyMessage(L"Encountered an improper argument.", error, maxError, helpContext);
}

BOOL CResourceException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
    return CopyMessage(L"A required resource was unavailable.", error, maxError, helpContext);
}

BOOL COleException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
    return CopyMessage(ResultMessage(m_sc), error, maxError, helpContext);
}

BOOL CFileException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
    constexpr int kCauses = static_cast<int>(std::size(kFileCauseTexts));
    // The cause is used directly as an index, so kFileCauseTexts must keep the order of the
    // CFileException causes, and a new cause needs its text at the matching place. A value outside
    // the table, such as -1, gets the genericException text.
    CString message = kFileCauseTexts[m_cause >= 0 && m_cause < kCauses ? m_cause : genericException];
    // Replace does not search the text it inserts, so a file name that itself contains "%1"
    // appears unchanged.
    message.Replace(L"%1", m_strFileName.IsEmpty() ? L"an unnamed file" : m_strFileName.GetString());
    return CopyMessage(message, error, maxError, helpContext);
}

int CFileException::OsErrorToException(LONG osError) {
    for (const OsErrorCause& entry : kOsErrorCauses)
        if (entry.error == static_cast<DWORD>(osError))
            return entry.cause;
    return genericException;
}

// Returns normally for 0, so a caller can pass an error code without testing it first.
// ERROR_SHARING_VIOLATION, for example, is thrown as sharingViolation together with the original
// code.
void CFileException::ThrowOsError(LONG osError, LPCTSTR fileName) {
    if (osError != 0)
        AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

// All throws share this one object, so handlers must not store anything in it. FALSE turns
// auto-delete off, which makes Delete() leave it alone.
void AfxThrowMemoryException() {
    // Pre-built: there may be no memory for a new one.
    static CMemoryException outOfMemory(FALSE);
    throw &outOfMemory;
}

// Uses a static object as AfxThrowMemoryException does, so raising it needs no heap object for the
// handler to free.
void AfxThrowResourceException() {
    static CResourceException unavailable(FALSE);
    throw &unavailable;
}

void AfxThrowInvalidArgException() {
    static CInvalidArgException invalidArgument(FALSE);
    throw &invalidArgument;
}

// Each call creates its own object because it carries sc, from which GetErrorMessage later builds
// the text. The handler takes it over and must release it, or it leaks.
void AfxThrowOleException(SCODE sc) {
    throw new COleException(sc);
}

// The system error travels beside the cause because several codes share one cause and could not be
// told apart from it alone.
void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
    throw new CFileException(cause, osError, fileName);
}
