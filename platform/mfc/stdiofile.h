// CStdioFile: a CFile with a buffered C stream (m_pStream) over the same open
// file, read and written line by line. The stream is always binary underneath
// and never appends on its own; the text type (the default, or typeText) only
// makes the string functions translate line ends as the Windows runtime does in
// text mode: "\r\n" reads as "\n" and "\n" writes as "\r\n". Strings travel in
// the ANSI code page (1252). Read and Write move bytes unchanged.
#pragma once

#include "platform/mfc/file.h"

#include <cstdio>

class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR fileName, UINT openFlags);
    ~CStdioFile() override;

    // Puts the stream on the file.
    BOOL Adopt(HANDLE file, LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;

    // Writes the text in the ANSI code page.
    virtual void WriteString(LPCTSTR text);
    // Reads one line into buffer (at most max - 1 characters, the "\n" kept when
    // it fits); null at the end of the file.
    virtual LPTSTR ReadString(LPTSTR buffer, UINT max);
    // Reads one line without its line end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream = nullptr;

protected:
    // The Win32 error of the stream's last failure.
    static LONG StreamError();

    bool m_textMode = false;
};
