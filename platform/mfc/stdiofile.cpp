/*
 * Runs buffered reads and writes through m_pStream, a C stream on a duplicate of the descriptor
 * that CFile holds. Adopt sets up both, and Close or Abort lets go of both; in between, the data
 * calls go to the stream alone. WriteString and the ReadString functions add the code page and
 * line-end conversions around it. Stream failures become CFileException through StreamError, which
 * reads errno and so has to run before another call changes it.
 */
#include "platform/mfc/stdiofile.h"

#include "platform/win32/codepage.h"

#include <unistd.h>

#include <cerrno>
#include <string>

CStdioFile::CStdioFile(LPCTSTR fileName, UINT openFlags) { OpenOrThrow(fileName, openFlags); }

// Abort is used because Close throws when the last flush fails, and a destructor must not.
CStdioFile::~CStdioFile() {
    if (m_pStream != nullptr && m_bCloseOnDelete)
        Abort();
}

BOOL CStdioFile::Adopt(HANDLE file, LPCTSTR fileName, UINT openFlags, CFileException* error) {
    m_pStream = nullptr;
    // The text and binary flags matter only to the string functions here, so the base class does
    // not get them.
    if (!CFile::Adopt(file, fileName, openFlags & ~(typeText | typeBinary), error))
        return FALSE;
    // The stream gets a descriptor of its own on the same open file, so that
    // closing both releases the file; "r+" and "w" never truncate or append here.
    UINT access = openFlags & 3;
    const char* mode = access == modeReadWrite ? "r+" : access == modeWrite ? "w" : "r";
    int descriptor = ::dup(platform::FileDescriptorFromHandle(m_hFile));
    m_pStream = descriptor < 0 ? nullptr : ::fdopen(descriptor, mode);
    if (m_pStream == nullptr) {
        // errno is read before close, which could overwrite it.
        DWORD osError = platform::Win32ErrorFromErrno(errno);
        if (descriptor >= 0)
            ::close(descriptor);
        ReportOpenFailure(error, osError, fileName);
        // The base class has already adopted the file, so that step is undone before reporting
        // failure.
        CFile::Abort();
        return FALSE;
    }
    m_textMode = !(openFlags & typeBinary);
    return TRUE;
}

LONG CStdioFile::StreamError() { return static_cast<LONG>(platform::Win32ErrorFromErrno(errno)); }

void CStdioFile::WriteString(LPCTSTR text) {
    if (text == nullptr)
        AfxThrowInvalidArgException();
    std::string bytes = platform::WideToAnsi(text);
    // "a\n" goes out as "a\r\n". A "\r" already in the text is kept, so "a\r\n" goes out as
    // "a\r\r\n", as in the Windows runtime.
    if (m_textMode) {
        std::string translated;
        for (char c : bytes) {
            if (c == '\n')
                translated += '\r';
            translated += c;
        }
        bytes.swap(translated);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pStream) != bytes.size())
        AfxThrowFileException(CFileException::genericException, StreamError(), m_strFileName);
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT max) {
    if (buffer == nullptr)
        AfxThrowInvalidArgException();
    if (max == 0)
        return buffer;
    // Reads byte by byte up to the line feed or max - 1 characters.
    std::string bytes;
    int c = 0;
    // The + 1 reserves the terminator: with max 4, "abcdef\n" gives "abc" and the rest waits for
    // the next call.
    while (bytes.size() + 1 < max && (c = std::fgetc(m_pStream)) != EOF) {
        bytes += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (bytes.empty()) {
        if (std::ferror(m_pStream)) {
            // The stream's error flag is sticky; left set, it would make a later read look failed
            // too.
            std::clearerr(m_pStream);
            AfxThrowFileException(CFileException::genericException, StreamError(), m_strFileName);
        }
        return nullptr;
    }
    // Removes the "\r" just before the final "\n": "ab\r\n" has size 4, loses index 2 and becomes
    // "ab\n".
    if (m_textMode && bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\n')
        bytes.erase(bytes.size() - 2, 1);
    // Code page 1252 gives one character per byte, so at most max - 1 characters and the
    // terminator fit in buffer.
    std::wstring wide = platform::AnsiToWide(bytes);
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = L'\0';
    return buffer;
}

BOOL CStdioFile::ReadString(CString& text) {
    text.Empty();
    std::string bytes;
    int c = 0;
    while ((c = std::fgetc(m_pStream)) != EOF && c != '\n')
        bytes += static_cast<char>(c);
    if (c == EOF && std::ferror(m_pStream)) {
        std::clearerr(m_pStream);
        AfxThrowFileException(CFileException::genericException, StreamError(), m_strFileName);
    }
    // A last line without a line end is still returned: "a\nb" gives "a", then "b", then FALSE. An
    // empty line gives TRUE with empty text.
    if (c == EOF && bytes.empty())
        return FALSE;
    if (m_textMode && !bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    text = platform::AnsiToWide(bytes).c_str();
    return TRUE;
}

UINT CStdioFile::Read(void* buffer, UINT count) {
    if (count == 0)
        return 0;
    std::size_t read = std::fread(buffer, 1, count, m_pStream);
    // Zero bytes at the end of the file is an ordinary result; zero bytes anywhere else is a
    // failure.
    if (read == 0 && !std::feof(m_pStream))
        AfxThrowFileException(CFileException::genericException, StreamError(), m_strFileName);
    if (std::ferror(m_pStream)) {
        std::clearerr(m_pStream);
        AfxThrowFileException(CFileException::genericException, StreamError(), m_strFileName);
    }
    return static_cast<UINT>(read);
}

void CStdioFile::Write(const void* buffer, UINT count) {
    if (std::fwrite(buffer, 1, count, m_pStream) != count)
        AfxThrowFileException(CFileException::genericException, StreamError(), m_strFileName);
}

// A from other than begin or current counts from the end. On a stream open for both reading and
// writing, C requires a seek or flush between a write and the read that follows it.
ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    if (::fseeko(m_pStream, offset, whence) != 0)
        AfxThrowFileException(CFileException::badSeek, StreamError(), m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const {
    off_t position = ::ftello(m_pStream);
    if (position < 0)
        AfxThrowFileException(CFileException::invalidFile, StreamError(), m_strFileName);
    return static_cast<ULONGLONG>(position);
}

// Measures by moving to the end and back, so the current position is saved first. The seek writes
// out pending data, which the length therefore includes.
ULONGLONG CStdioFile::GetLength() const {
    ULONGLONG position = GetPosition();
    if (::fseeko(m_pStream, 0, SEEK_END) != 0)
        AfxThrowFileException(CFileException::badSeek, StreamError(), m_strFileName);
    ULONGLONG length = GetPosition();
    if (::fseeko(m_pStream, static_cast<off_t>(position), SEEK_SET) != 0)
        AfxThrowFileException(CFileException::badSeek, StreamError(), m_strFileName);
    return length;
}

void CStdioFile::Flush() {
    if (m_pStream != nullptr && std::fflush(m_pStream) != 0)
        AfxThrowFileException(CFileException::diskFull, StreamError(), m_strFileName);
}

// fclose writes the last buffered bytes, so a full disk may show only here. The error and the file
// name are saved before CFile::Close can change them, and the exception waits until both
// descriptors have been dealt with.
void CStdioFile::Close() {
    int result = m_pStream != nullptr ? std::fclose(m_pStream) : 0;
    LONG osError = result != 0 ? StreamError() : 0;
    // After fclose the stream is unusable even when it failed, so the pointer is cleared in either
    // case.
    m_pStream = nullptr;
    CString name = m_strFileName;
    CFile::Close();
    if (result != 0)
        AfxThrowFileException(CFileException::diskFull, osError, name);
}

void CStdioFile::Abort() {
    if (m_pStream != nullptr)
        std::fclose(m_pStream);
    m_pStream = nullptr;
    CFile::Abort();
}
