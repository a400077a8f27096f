/*
 * Checks how the exception classes are thrown, deleted, mapped from system errors and turned into
 * messages. Exceptions travel as pointers: CaughtException returns the one thrown, and the test
 * must call Delete on it once it has read the fields. Delete hides whether the object came from
 * the heap or is a shared pre-built one. Messages are read through MessageOf, which works on
 * objects that were never thrown.
 */
#include "platform/mfc/exception.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/mfc/CaughtException.h"
#include "platform/win32/errors.h"

namespace platform_exception_test {

namespace {

std::wstring MessageOf(const CException& e, UINT size = 256) {
    // The filler shows whether GetErrorMessage wrote a terminator: without one, hash signs would
    // follow the message.
    std::wstring text(size, L'#');
    if (!e.GetErrorMessage(text.data(), size))
        return L"<none>";
    // Converting from the pointer makes a new string that ends at the first terminator and leaves
    // the rest of the buffer behind.
    return text.c_str();
}

}  // namespace

TEST(Exceptions, ThrowersThrowPointersThatDeleteAsTheyWereMade) {
    CException* e = CaughtException([] { AfxThrowFileException(CFileException::badSeek, 25, L"/data/t.trace"); });
    auto* file = dynamic_cast<CFileException*>(e);
    // This stops the test on a wrong type, since the lines below use the pointer.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_cause, CFileException::badSeek);
    EXPECT_EQ(file->m_lOsError, 25);
    EXPECT_STREQ(file->m_strFileName, L"/data/t.trace");
    e->Delete();  // made on the heap: freed (the sanitizer sees a leak otherwise)

    e = CaughtException([] { AfxThrowOleException(E_FAIL); });
    ASSERT_NE(dynamic_cast<COleException*>(e), nullptr);
    EXPECT_EQ(static_cast<COleException*>(e)->m_sc, E_FAIL);
    e->Delete();

    // Pre-built exceptions survive Delete and are thrown again.
    for (int round = 0; round < 2; ++round) {
        // The second round works only if Delete in the first one left the shared object usable.
        e = CaughtException([] { AfxThrowMemoryException(); });
        EXPECT_NE(dynamic_cast<CMemoryException*>(e), nullptr);
        e->Delete();
        e = CaughtException([] { AfxThrowInvalidArgException(); });
        EXPECT_NE(dynamic_cast<CInvalidArgException*>(e), nullptr);
        e->Delete();
    }

    CFileException onStack(CFileException::fileNotFound);
    // This call stands outside CaughtException, so an exception thrown for error 0 would fail the
    // test.
    CFileException::ThrowOsError(0);  // no error: nothing thrown
    e = CaughtException([] { CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, L"f"); });
    ASSERT_NE(dynamic_cast<CFileException*>(e), nullptr);
    EXPECT_EQ(static_cast<CFileException*>(e)->m_cause, CFileException::sharingViolation);
    e->Delete();
}

TEST(Exceptions, Win32ErrorsMapToFileCauses) {
    struct Case {
        DWORD error;
        int cause;
    };
    // Several system errors can share one cause, as the two badPath and the two accessDenied rows
    // show. The last row is an error that gets only genericException.
    const Case cases[] = {
        {ERROR_SUCCESS, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
        {ERROR_BAD_FORMAT, CFileException::invalidFile},
        {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
        {ERROR_NO_SPOOL_SPACE, CFileException::directoryFull},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_CRC, CFileException::hardIO},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_NOT_ENOUGH_QUOTA, CFileException::genericException},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileException::OsErrorToException(static_cast<LONG>(c.error)), c.cause) << c.error;
}

TEST(Exceptions, ErrorMessagesDescribeTheFailure) {
    std::wstring named = MessageOf(CFileException(CFileException::fileNotFound, 2, L"/data/t.trace"));
    EXPECT_NE(named.find(L"/data/t.trace"), std::wstring::npos) << named.c_str();
    std::wstring unnamed = MessageOf(CFileException(CFileException::accessDenied));
    EXPECT_NE(unnamed.find(L"an unnamed file"), std::wstring::npos);
    // A buffer of 7 holds six characters and the terminator, hence the first six of the full
    // message.
    EXPECT_EQ(MessageOf(CFileException(CFileException::accessDenied), 7), unnamed.substr(0, 6));  // cut to fit

    EXPECT_EQ(MessageOf(CMemoryException()), L"Out of memory.");
    EXPECT_EQ(MessageOf(CInvalidArgException()), L"Encountered an improper argument.");
    EXPECT_EQ(MessageOf(COleException(E_FAIL)), L"Unspecified error");
    // The access error is wrapped in an HRESULT, and the message is still that of the Win32 error
    // inside it.
    EXPECT_EQ(MessageOf(COleException(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED))), L"Permission denied");
    // A code without a text of its own is shown as eight hexadecimal digits.
    EXPECT_EQ(MessageOf(COleException(static_cast<SCODE>(0x80AB0001u))), L"Error 0x80AB0001");
    // The base class has no message, so GetErrorMessage returns false and MessageOf substitutes
    // its marker.
    EXPECT_EQ(MessageOf(CException()), L"<none>");
}

}  // namespace platform_exception_test
