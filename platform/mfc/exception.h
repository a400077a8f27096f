// The class library's exceptions. They are thrown as pointers; the catcher ends
// an exception's life with Delete(), which frees those made on the heap for
// throwing and leaves alone the pre-built ones (memory, invalid argument) and
// those the caller owns (e.g. a CFileException on the stack given to an open).
#pragma once

#include "platform/mfc/object.h"
#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

class CException : public CObject {
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

    // Frees the exception when it was made on the heap for throwing.
    void Delete();

    // Copies a description for the user into error (at most maxError
    // characters with the terminator); FALSE when there is none.
    virtual BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const;

protected:
    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
public:
    explicit CMemoryException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;
};

class CInvalidArgException : public CException {
public:
    explicit CInvalidArgException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;
};

// A system resource (a window, a device context) could not be had.
class CResourceException : public CException {
public:
    explicit CResourceException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;
};

class COleException : public CException {
public:
    explicit COleException(SCODE sc = 0) : m_sc(sc) {}
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;

    SCODE m_sc;
};

class CFileException : public CException {
public:
    // The causes with the class library's values.
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;

    // The cause that stands for a Win32 error (genericException for errors
    // without a closer one).
    static int OsErrorToException(LONG osError);
    // Throws a CFileException for a Win32 error; nothing for 0.
    static void ThrowOsError(LONG osError, LPCTSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError;  // the Win32 error, -1 when unknown
    CString m_strFileName;
};

// The pre-built memory exception, without allocating.
[[noreturn]] void AfxThrowMemoryException();
// The pre-built resource exception.
[[noreturn]] void AfxThrowResourceException();
// The pre-built invalid-argument exception.
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowOleException(SCODE sc);
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);
