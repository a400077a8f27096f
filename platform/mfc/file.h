// CFile: the class library's unbuffered file on a Win32 file handle. Failures
// of the operations after opening raise a CFileException carrying the Win32
// error and the file's path.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/exception.h"
#include "platform/mfc/object.h"
#include "platform/win32/file.h"

class CFile : public CObject {
public:
    // Open flags with the class library's values: one access mode, one share
    // mode, creation, and the type of the text layer (CStdioFile only).
    enum OpenFlags : UINT {
        modeRead = 0x00000,
        modeWrite = 0x00001,
        modeReadWrite = 0x00002,
        shareCompat = 0x00000,
        shareExclusive = 0x00010,
        shareDenyWrite = 0x00020,
        shareDenyRead = 0x00030,
        shareDenyNone = 0x00040,
        modeNoInherit = 0x00080,
        modeCreate = 0x01000,
        modeNoTruncate = 0x02000,
        typeText = 0x04000,
        typeBinary = 0x08000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    static const HANDLE hFileNull;

    CFile() = default;
    // Opens the file; a failure raises the CFileException that Open would fill.
    CFile(LPCTSTR fileName, UINT openFlags);
    // Closes an open file without reporting a failure.
    ~CFile() override;

    // Opens a file: access from modeRead/modeWrite/modeReadWrite; sharing
    // exclusive (shareExclusive, shareCompat), readers only (shareDenyWrite),
    // writers only (shareDenyRead) or all (shareDenyNone); modeCreate creates or
    // truncates, with modeNoTruncate it keeps an existing file. On failure FALSE,
    // and error (when given) receives the cause, the Win32 error and the name.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // This layer's own: Open for a file the program keeps for itself (a log,
    // a file written before it takes its final name), made or opened by
    // platform::CreateOwnFileW.
    BOOL OpenOwnFile(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // This layer's own: takes over a handle of the file that fileName names,
    // opened as openFlags say (Open's last step, so that a file made by other
    // means is never opened again by its name); the object closes it, also
    // when this fails. Classes that add to an open add here.
    virtual BOOL Adopt(HANDLE file, LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);

    virtual UINT Read(void* buffer, UINT count);
    // A write that stores fewer bytes than count raises diskFull.
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    // Closes the file; a failing close raises after the handle is gone.
    virtual void Close();
    // Closes the file without looking at failures; never raises.
    virtual void Abort();

    // The full path of the open file, and its last component.
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;

    static void Rename(LPCTSTR oldName, LPCTSTR newName);
    static void Remove(LPCTSTR fileName);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

protected:
    // Opens through the virtual Open of the object's class (the constructors'
    // form); a failure raises the CFileException that Open filled.
    void OpenOrThrow(LPCTSTR fileName, UINT openFlags);

    // Fills an open's exception (when given) for a Win32 error.
    static void ReportOpenFailure(CFileException* error, DWORD osError, LPCTSTR fileName);

    // Raises the CFileException of the calling thread's last Win32 error.
    [[noreturn]] void ThrowLastError() const;

    BOOL m_bCloseOnDelete = FALSE;
    CString m_strFileName;
};
