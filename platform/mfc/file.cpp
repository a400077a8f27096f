/*
 * Opens, reads, writes, positions and closes a file through its Win32 handle. Opening turns the
 * flag word into Win32 arguments with the helpers in the unnamed namespace, then passes the new
 * handle to the virtual Adopt, which stores it with the full path. Later operations work on that
 * handle and turn the thread's last error into an exception that carries the stored path.
 * INVALID_HANDLE_VALUE marks an object without a file, and both ways of closing return to it.
 */
#include "platform/mfc/file.h"

#include "platform/win32/path.h"

#include <vector>

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

DWORD AccessOf(UINT flags) {
    switch (flags & 3) {
        case CFile::modeWrite:
            return GENERIC_WRITE;
        case CFile::modeReadWrite:
            return GENERIC_READ | GENERIC_WRITE;
        default:
            return GENERIC_READ;
    }
}

// The share mode is a number in bits 4 to 6, not a set of flags: shareDenyRead (0x30) has the bits
// of shareExclusive (0x10) and shareDenyWrite (0x20) together, so the masked value must be
// compared whole.
DWORD ShareOf(UINT flags) {
    switch (flags & 0x70) {
        case CFile::shareDenyWrite:
            return FILE_SHARE_READ;
        case CFile::shareDenyRead:
            return FILE_SHARE_WRITE;
        case CFile::shareDenyNone:
            return FILE_SHARE_READ | FILE_SHARE_WRITE;
        default:  // shareExclusive, shareCompat
            return 0;
    }
}

// modeNoTruncate counts only together with modeCreate; alone it still requires an existing file.
DWORD DispositionOf(UINT flags) {
    if (!(flags & CFile::modeCreate))
        return OPEN_EXISTING;
    return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

DWORD AttributesOf(UINT flags) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & CFile::osNoBuffer)
        attributes |= FILE_FLAG_NO_BUFFERING;
    if (flags & CFile::osWriteThrough)
        attributes |= FILE_FLAG_WRITE_THROUGH;
    if (flags & CFile::osRandomAccess)
        attributes |= FILE_FLAG_RANDOM_ACCESS;
    if (flags & CFile::osSequentialScan)
        attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
    return attributes;
}

CString FullPathOf(LPCTSTR fileName) {
    // The first call returns the size with the terminator, the second the length without it: 9,
    // then 8, for a path of 8 characters. A length of needed or more means the path outgrew the
    // buffer between the calls, and the name is kept as given.
    DWORD needed = GetFullPathNameW(fileName, 0, nullptr, nullptr);
    if (needed == 0)
        return CString(fileName);
    std::vector<wchar_t> buffer(needed);
    DWORD length = GetFullPathNameW(fileName, needed, buffer.data(), nullptr);
    return length == 0 || length >= needed ? CString(fileName) : CString(buffer.data(), static_cast<int>(length));
}

}  // namespace

// During construction the virtual Open resolves to CFile's own, so a derived class that overrides
// Open has to call OpenOrThrow from its own constructor.
CFile::CFile(LPCTSTR fileName, UINT openFlags) { OpenOrThrow(fileName, openFlags); }

void CFile::OpenOrThrow(LPCTSTR fileName, UINT openFlags) {
    // This local only collects the failure; its fields are copied into the thrown exception
    // because it is gone once the stack unwinds.
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

void CFile::ReportOpenFailure(CFileException* error, DWORD osError, LPCTSTR fileName) {
    if (error == nullptr)
        return;
    error->m_lOsError = static_cast<LONG>(osError);
    error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(osError));
    error->m_strFileName = fileName;
}

CFile::~CFile() {
    // A handle assigned straight to m_hFile is left open here, since m_bCloseOnDelete becomes TRUE
    // only in Adopt.
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
    m_hFile = INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(fileName, AccessOf(openFlags), ShareOf(openFlags), nullptr, DispositionOf(openFlags),
                              AttributesOf(openFlags), nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // GetLastError is read at once, before another system call can replace the value.
        ReportOpenFailure(error, GetLastError(), fileName);
        return FALSE;
    }
    return Adopt(file, fileName, openFlags, error);
}

BOOL CFile::OpenOwnFile(LPCTSTR fileName, UINT openFlags, CFileException* error) {
    m_hFile = INVALID_HANDLE_VALUE;
    HANDLE file =
        platform::CreateOwnFileW(fileName, AccessOf(openFlags), ShareOf(openFlags), DispositionOf(openFlags));
    if (file == INVALID_HANDLE_VALUE) {
        ReportOpenFailure(error, GetLastError(), fileName);
        return FALSE;
    }
    return Adopt(file, fileName, openFlags, error);
}

BOOL CFile::Adopt(HANDLE file, LPCTSTR fileName, UINT, CFileException*) {
    m_hFile = file;
    // The path is resolved now, so a later change of the current directory does not alter what
    // errors and GetFilePath report.
    m_strFileName = FullPathOf(fileName);
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

void CFile::ThrowLastError() const {
    // ThrowOsError returns when the error is 0; the generic exception below then keeps the
    // [[noreturn]] promise.
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    AfxThrowFileException(CFileException::genericException, -1, m_strFileName);  // a failure without an error
}

UINT CFile::Read(void* buffer, UINT count) {
    if (count == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr))
        ThrowLastError();
    // May be less than count; 0 for a nonzero count means the end of the file.
    return read;
}

void CFile::Write(const void* buffer, UINT count) {
    if (count == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr))
        ThrowLastError();
    // The call succeeded here, so there is no system error to report and -1 stands in its place.
    if (written < count)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_hFile, distance, &position, from))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
    LARGE_INTEGER distance;
    distance.QuadPart = 0;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_hFile, distance, &position, FILE_CURRENT))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG length) {
    // SetEndOfFile cuts or extends at the current position, so the position is moved first and
    // stays at the new end.
    Seek(static_cast<LONGLONG>(length), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
}

void CFile::Flush() {
    if (m_hFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(m_hFile))
        ThrowLastError();
}

void CFile::Close() {
    BOOL closed = TRUE;
    if (m_hFile != INVALID_HANDLE_VALUE)
        closed = CloseHandle(m_hFile);
    // The handle is forgotten even when closing failed, so the destructor cannot close it again.
    // The name is emptied only after the throw, which still needs it.
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    if (!closed)
        ThrowLastError();
    m_strFileName.Empty();
}

void CFile::Abort() {
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const {
    // Without a slash the whole stored string is the name.
    int slash = m_strFileName.ReverseFind(L'/');
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

void CFile::Rename(LPCTSTR oldName, LPCTSTR newName) {
    if (!MoveFileW(oldName, newName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldName);
}

void CFile::Remove(LPCTSTR fileName) {
    if (!DeleteFileW(fileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}
