// CStdioFileEx: the program's text file. A CStdioFile read and written line by
// line in ANSI (the 1252 code page), UTF-8 or UTF-16 little-endian, with the
// byte-order mark detected on opening and a chosen line end on writing. The
// program side holds wide lines (CString) or ANSI lines (CStringA).
//
// The stream underneath is always binary; line ends and code conversion are
// this class's own. UTF-16 files hold UTF-16 units whatever the width of
// wchar_t: a surrogate pair in the file is one wide character in a line.
// Positions and lengths (inherited from CStdioFile) count bytes of the file,
// the byte-order mark included.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/afx.h"
#include "platform/mfc/stdiofile.h"

class CStdioFileEx : public CStdioFile {
public:
    // Encodings with their values. UTF-16 big-endian and UTF-32 are recognised
    // by their marks, but reading or writing them raises std::logic_error.
    enum Encoding : int {
        encodingAnsi = 1,
        encodingUtf8 = 2,  // with the mark EF BB BF
        encodingUtf8NoBom = 3,
        encodingUtf16Le = 4,  // FF FE
        encodingUtf16LeNoBom = 5,
        encodingUtf16Be = 6,  // FE FF
        encodingUtf16BeNoBom = 7,
        encodingUtf32Le = 8,  // FF FE 00 00
        encodingUtf32LeNoBom = 9,
        encodingUtf32Be = 10,  // 00 00 FE FF
        encodingUtf32BeNoBom = 11,
    };
    // What a line feed of the text becomes when writing in text mode.
    enum LineEndMode : int { lineEndCrLf = 1, lineEndLf = 2, lineEndCr = 3 };

    // A new file writes UTF-8 with its mark and CR LF line ends: the defaults of
    // the whole program.
    static constexpr Encoding kDefaultEncoding = encodingUtf8;
    static constexpr LineEndMode kDefaultLineEndMode = lineEndCrLf;

    CStdioFileEx() = default;

    // Opens (Open, OpenOwnFile, Adopt) as CStdioFile does, always binary underneath; text mode
    // unless flags hold typeBinary. A file that modeCreate leaves empty gets the
    // mark of the current encoding. Any other file is left as it is: its mark,
    // when the stream can read it, sets the encoding (without one the current
    // encoding stays) and the position goes just behind it. On failure FALSE,
    // with error filled as CStdioFile fills it.
    BOOL Adopt(HANDLE file, LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;

    // Writes the text in the file's encoding. In text mode every line feed
    // becomes the line end of the mode; carriage returns stay as they are. No
    // mark is written here. A null text raises CInvalidArgException; a short
    // write a CFileException (genericException).
    void WriteString(LPCTSTR text) override;
    // The same for ANSI text.
    virtual void WriteStringA(LPCSTR text);

    // Reads one line; in text mode without its final "\n" or "\r\n" (a lone
    // "\r" stays), in binary mode with its line feed. FALSE when the end of the
    // file was reached by an earlier read; so a file whose last line ends with a
    // line feed gives one more, empty line first. A read error raises a
    // CFileException (genericException).
    BOOL ReadString(CString& text) override;
    // Reads one line into buffer, cut to size - 1 characters and terminated;
    // null at the end (as above); buffer untouched for size 0. A null buffer
    // raises CInvalidArgException.
    LPTSTR ReadString(LPTSTR buffer, UINT size) override;
    // The same as ANSI text: characters the code page lacks become "?".
    virtual BOOL ReadStringA(CStringA& text);
    virtual LPSTR ReadStringA(LPSTR buffer, UINT size);

    // The byte-order mark of an encoding (up to 4 bytes); length 0 for the
    // encodings without one.
    static void GetBom(int encoding, BYTE bom[4], UINT& length);

    // The encoding lines are read and written in: set by Open from the mark.
    int GetEncoding() const { return m_encoding; }
    // Whether lines of that encoding can be read and written (ANSI, UTF-8 or
    // UTF-16 little-endian); the others raise std::logic_error.
    static bool IsSupportedEncoding(int encoding);

protected:
    // Capacity at least n, rounded up to a multiple of 256 elements; never shrinks.
    void GrowByteBuffer(UINT n);
    void GrowWideBuffer(UINT n);
    // One line of bytes (or UTF-16 units) into the byte (wide) buffer, line end
    // handled as ReadString says; returns its length, 0 when nothing was read.
    UINT ReadRawLine();
    UINT ReadRawWLine();
    // Writes the first n bytes of the byte buffer (n UTF-16 units of the wide
    // buffer, little-endian).
    void WriteBytes(UINT n);
    void WriteWChars(UINT n);

    int m_encoding = kDefaultEncoding;
    int m_lineEndMode = kDefaultLineEndMode;
    const char* m_replacement = "?";  // for characters the ANSI code page lacks
    std::vector<char> m_bytes;       // capacity = size
    std::vector<char16_t> m_wide;    // capacity = size
    UINT m_bomLength = 0;            // of the mark Open wrote or skipped

private:
    // Reads units up to and including a line feed into buffer (nextUnit gives
    // the next one, or EOF) and drops the line end in text mode.
    template <class Unit, class NextUnit>
    UINT ReadLineUnits(std::vector<Unit>& buffer, NextUnit nextUnit);
    // Reads the mark at the start and sets the encoding and m_bomLength.
    void DetectEncoding();
    // The next line as wide or ANSI text; false at the end of the file.
    bool ReadLine(std::wstring& line);
    bool ReadLine(std::string& line);
    // The string and buffer forms of ReadString and ReadStringA.
    template <class CharT>
    BOOL ReadInto(CStringT<CharT>& text);
    template <class CharT>
    CharT* ReadInto(CharT* buffer, UINT size);
    void WriteWide(const std::wstring& text);
    void WriteAnsi(const std::string& text);
    // The line feeds of text as the line-end mode writes them (text mode only).
    template <class CharT>
    std::basic_string<CharT> TranslateLineFeeds(const CharT* text) const;
    [[noreturn]] void ThrowStreamError() const;
};
