/*
 * Reads and writes a text file line by line, converting between the file's encoding and wide or
 * ANSI text in memory. Adopt comes first: it settles text mode, encoding and start position, on
 * which the rest depends. Reading runs from ReadInto through ReadLine to ReadLineUnits, which
 * leaves the raw line in m_bytes or m_wide for conversion. Writing translates line feeds,
 * converts, fills the same buffers and ends in WriteBytes, so buffer content is good only until
 * the next read or write.
 */
#include "foundation/StdioFileEx.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "foundation/CodePageText.h"
#include "platform/win32/utf16.h"

namespace {

constexpr UINT kBufferStep = 256;  // elements by which the line buffers grow
constexpr DWORD kAnsiFlags = WC_NO_BEST_FIT_CHARS | WC_COMPOSITECHECK;
constexpr char16_t kReplacementUnit = 0xFFFD;

struct Mark {
    int encoding;
    BYTE bytes[4];
    UINT length;
};
// In the order of detection: the UTF-32 marks begin with the UTF-16 ones.
constexpr Mark kMarks[] = {
    {CStdioFileEx::encodingUtf32Le, {0xFF, 0xFE, 0x00, 0x00}, 4},
    {CStdioFileEx::encodingUtf32Be, {0x00, 0x00, 0xFE, 0xFF}, 4},
    {CStdioFileEx::encodingUtf16Le, {0xFF, 0xFE}, 2},
    {CStdioFileEx::encodingUtf16Be, {0xFE, 0xFF}, 2},
    {CStdioFileEx::encodingUtf8, {0xEF, 0xBB, 0xBF}, 3},
};

enum class Family { ansi, utf8, utf16, unsupported, unknown };

Family FamilyOf(int encoding) {
    switch (encoding) {
    case CStdioFileEx::encodingAnsi:
        return Family::ansi;
    case CStdioFileEx::encodingUtf8:
    case CStdioFileEx::encodingUtf8NoBom:
        return Family::utf8;
    case CStdioFileEx::encodingUtf16Le:
    case CStdioFileEx::encodingUtf16LeNoBom:
        return Family::utf16;
    default:
        // Values 6 to 11 are known but unsupported; a value outside the enum, such as 0 or 12, is
        // unknown. WriteWide throws for the first kind and writes nothing for the second.
        return encoding >= CStdioFileEx::encodingUtf16Be && encoding <= CStdioFileEx::encodingUtf32BeNoBom
                   ? Family::unsupported
                   : Family::unknown;
    }
}

// Must not return: the switch in the wide ReadLine ends with this call and no return value, and
// WriteWide would run on into its next case.
[[noreturn]] void ThrowNotImplemented(const char* action) {
    throw std::logic_error(std::string(action) + " files with this encoding is not yet implemented.");
}

// Empty when the conversion yields nothing.
std::wstring FromCodePage(UINT codePage, const char* bytes, std::size_t count) {
    std::wstring wide;
    CodePageToWide(codePage, 0, std::string_view(bytes, count), wide);
    return wide;
}

// To UTF-8, or to the ANSI code page with the replacement for characters it lacks.
std::string ToCodePage(UINT codePage, const std::wstring& wide, const char* replacement) {
    std::string bytes;
    // For UTF-8 the Windows conversion accepts neither these flags nor a replacement character, so
    // both are left out.
    if (codePage == CP_UTF8)
        WideToCodePage(codePage, 0, wide, nullptr, bytes);
    else
        WideToCodePage(codePage, kAnsiFlags, wide, replacement, bytes);
    return bytes;
}

// Capacity at least n, rounded up to a whole number of steps; never shrinks.
template <class T>
void GrowToStep(std::vector<T>& buffer, UINT n) {
    // The size itself grows, so elements below n can be indexed at once. For n = 257 it becomes
    // (257 + 255) / 256 * 256 = 512; for n = 256 it is 256.
    if (buffer.size() < n)
        buffer.resize((n + kBufferStep - 1) / kBufferStep * kBufferStep);
}

}  // namespace

void CStdioFileEx::GetBom(int encoding, BYTE bom[4], UINT& length) {
    length = 0;
    for (const Mark& mark : kMarks)
        if (mark.encoding == encoding) {
            std::copy_n(mark.bytes, mark.length, bom);
            length = mark.length;
        }
}

bool CStdioFileEx::IsSupportedEncoding(int encoding) {
    const Family family = FamilyOf(encoding);
    return family == Family::ansi || family == Family::utf8 || family == Family::utf16;
}

BOOL CStdioFileEx::Adopt(HANDLE file, LPCTSTR fileName, UINT openFlags, CFileException* error) {
    // The stream below must be binary, since its own line-end translation would damage UTF-16
    // units. The caller's choice lives on in m_textMode, taken from the unchanged flags.
    if (!CStdioFile::Adopt(file, fileName, (openFlags & ~typeText) | typeBinary, error))
        return FALSE;
    m_textMode = !(openFlags & typeBinary);
    m_bomLength = 0;

    // Only an empty file gets the mark: one that modeNoTruncate keeps must keep
    // its first bytes.
    LARGE_INTEGER size{};
    // A failed size query counts as not empty, so no mark is written then.
    const bool empty = GetFileSizeEx(m_hFile, &size) && size.QuadPart == 0;
    if ((openFlags & modeCreate) && empty) {
        BYTE bom[4];
        UINT length = 0;
        GetBom(m_encoding, bom, length);
        // Holds for an encoding without a mark too: 0 bytes asked, 0 written.
        if (std::fwrite(bom, 1, length, m_pStream) == length) {
            m_bomLength = length;
            return TRUE;
        }
    } else {
        DetectEncoding();
        // Detection has read up to 4 bytes, so the position is put back: to 3 after a UTF-8 mark,
        // to 0 without a mark. The seek also lets a stream open for both directions turn from
        // reading to writing.
        if (::fseeko(m_pStream, m_bomLength, SEEK_SET) == 0)
            return TRUE;
    }
    ReportOpenFailure(error, static_cast<DWORD>(StreamError()), fileName);
    Abort();
    return FALSE;
}

void CStdioFileEx::DetectEncoding() {
    BYTE head[4] = {};
    const std::size_t read = std::fread(head, 1, sizeof head, m_pStream);
    std::clearerr(m_pStream);  // a write-only stream cannot read its mark: the encoding stays
    if (read < 2)
        return;
    // The length test matters because head is zero-filled: a file of just FF FE would otherwise
    // match FF FE 00 00 and be taken for UTF-32.
    for (const Mark& mark : kMarks)
        if (read >= mark.length && std::equal(mark.bytes, mark.bytes + mark.length, head)) {
            m_encoding = mark.encoding;
            m_bomLength = mark.length;
            return;
        }
}

void CStdioFileEx::GrowByteBuffer(UINT n) { GrowToStep(m_bytes, n); }

void CStdioFileEx::GrowWideBuffer(UINT n) { GrowToStep(m_wide, n); }

void CStdioFileEx::ThrowStreamError() const {
    // Fetched before the flags are cleared; clearing them keeps the next read from raising this
    // error again.
    const LONG osError = StreamError();
    std::clearerr(m_pStream);
    AfxThrowFileException(CFileException::genericException, osError, m_strFileName);
}

// nextUnit returns int so that EOF, being negative, differs from every unit, even 0xFF or 0xFFFF.
// The buffer is enlarged before each store, as a line has no length limit.
template <class Unit, class NextUnit>
UINT CStdioFileEx::ReadLineUnits(std::vector<Unit>& buffer, NextUnit nextUnit) {
    UINT length = 0;
    for (;;) {
        GrowToStep(buffer, length + 1);
        const int unit = nextUnit();
        if (unit == EOF) {
            // An error after some units have arrived still returns them as a line. The flag stays
            // set, so a later call that gets no unit throws.
            if (std::ferror(m_pStream) && length == 0)
                ThrowStreamError();
            break;
        }
        buffer[length++] = static_cast<Unit>(unit);
        if (unit == '\n')
            break;
    }
    // Only the returned length shrinks; the buffer keeps the line end. "ab\r\n" is read as 4 units
    // and returned as length 2.
    if (m_textMode && length > 0 && buffer[length - 1] == Unit('\n')) {
        --length;
        if (length > 0 && buffer[length - 1] == Unit('\r'))
            --length;
    }
    return length;
}

UINT CStdioFileEx::ReadRawLine() {
    return ReadLineUnits(m_bytes, [this] { return std::fgetc(m_pStream); });
}

UINT CStdioFileEx::ReadRawWLine() {
    // Both bytes are joined before the line-feed test, so U+010A, stored as 0A 01, does not end
    // the line.
    return ReadLineUnits(m_wide, [this] {
        const int low = std::fgetc(m_pStream);
        if (low == EOF)
            return EOF;
        const int high = std::fgetc(m_pStream);
        // A last odd byte is no unit: it shows as a replacement character.
        return high == EOF ? int{kReplacementUnit} : low | (high << 8);  // little-endian
    });
}

void CStdioFileEx::WriteBytes(UINT n) {
    if (std::fwrite(m_bytes.data(), 1, n, m_pStream) != n)
        ThrowStreamError();
}

void CStdioFileEx::WriteWChars(UINT n) {
    // Overwrites m_bytes, two bytes for each unit: U+20AC goes out as AC 20.
    GrowByteBuffer(2 * n);
    for (UINT i = 0; i < n; ++i) {
        m_bytes[2 * i] = static_cast<char>(m_wide[i] & 0xFF);
        m_bytes[2 * i + 1] = static_cast<char>(m_wide[i] >> 8);
    }
    WriteBytes(2 * n);
}

bool CStdioFileEx::ReadLine(std::wstring& line) {
    // The flag is set only by a read that ran into the end: "a" without a line feed sets it at
    // once, "a\n" only on the second read.
    if (std::feof(m_pStream))
        return false;
    // The line is read before its buffer is taken: reading may grow the buffer.
    switch (FamilyOf(m_encoding)) {
    case Family::ansi: {
        const UINT length = ReadRawLine();
        line = FromCodePage(CP_ACP, m_bytes.data(), length);
        return true;
    }
    case Family::utf8: {
        const UINT length = ReadRawLine();
        line = FromCodePage(CP_UTF8, m_bytes.data(), length);
        return true;
    }
    case Family::utf16: {
        const UINT length = ReadRawWLine();
        line = platform::Utf16ToWide(std::u16string_view(m_wide.data(), length));
        return true;
    }
    default:
        ThrowNotImplemented("Reading");
    }
}

bool CStdioFileEx::ReadLine(std::string& line) {
    if (std::feof(m_pStream))
        return false;
    if (FamilyOf(m_encoding) == Family::ansi) {
        const UINT length = ReadRawLine();
        line.assign(m_bytes.data(), length);
        return true;
    }
    std::wstring wide;
    // The result can be ignored: the end was ruled out above, so this gives a line or throws.
    ReadLine(wide);
    line = ToCodePage(CP_ACP, wide, m_replacement);
    return true;
}

template <class CharT>
BOOL CStdioFileEx::ReadInto(CStringT<CharT>& text) {
    std::basic_string<CharT> line;
    if (!ReadLine(line))
        return FALSE;
    text = CStringT<CharT>(line.data(), static_cast<int>(line.size()));
    return TRUE;
}

template <class CharT>
CharT* CStdioFileEx::ReadInto(CharT* buffer, UINT size) {
    if (!buffer)
        AfxThrowInvalidArgException();
    if (std::feof(m_pStream))
        return nullptr;
    // Tested after the end of the file, which gives null even for size 0. No line is consumed
    // here.
    if (size == 0)
        return buffer;
    std::basic_string<CharT> line;
    ReadLine(line);
    // Cut to size - 1 characters; the rest of the line is dropped.
    const std::size_t length = std::min<std::size_t>(line.size(), size - 1);
    std::copy_n(line.data(), length, buffer);
    buffer[length] = CharT{};
    // The last element is cleared as well: "abc" with size 10 sets elements 3 and 9 to zero and
    // leaves 4 to 8 as they were.
    buffer[size - 1] = CharT{};
    return buffer;
}

BOOL CStdioFileEx::ReadString(CString& text) { return ReadInto(text); }
LPTSTR CStdioFileEx::ReadString(LPTSTR buffer, UINT size) { return ReadInto(buffer, size); }
BOOL CStdioFileEx::ReadStringA(CStringA& text) { return ReadInto(text); }
LPSTR CStdioFileEx::ReadStringA(LPSTR buffer, UINT size) { return ReadInto(buffer, size); }

template <class CharT>
std::basic_string<CharT> CStdioFileEx::TranslateLineFeeds(const CharT* text) const {
    std::basic_string<CharT> translated;
    for (const CharT* p = text; *p; ++p) {
        // A carriage return is copied like any other character, so "\r\n" in the text comes out as
        // "\r\r\n" under lineEndCrLf.
        if (*p != CharT('\n') || !m_textMode) {
            translated += *p;
            continue;
        }
        switch (m_lineEndMode) {
        case lineEndCrLf:
            translated += CharT('\r');
            translated += CharT('\n');
            break;
        case lineEndLf:
            translated += CharT('\n');
            break;
        case lineEndCr:
            translated += CharT('\r');
            break;
        default:
            break;  // an unknown mode drops the line feed
        }
    }
    return translated;
}

void CStdioFileEx::WriteWide(const std::wstring& text) {
    switch (FamilyOf(m_encoding)) {
    case Family::ansi:
        WriteAnsi(ToCodePage(CP_ACP, text, m_replacement));
        break;
    case Family::utf8:
        WriteAnsi(ToCodePage(CP_UTF8, text, nullptr));
        break;
    case Family::utf16: {
        const std::u16string units = platform::WideToUtf16(text);
        // Sized by units, not by characters: one wide character may have become a surrogate pair
        // of two units.
        GrowWideBuffer(static_cast<UINT>(units.size()));
        std::copy(units.begin(), units.end(), m_wide.begin());
        WriteWChars(static_cast<UINT>(units.size()));
        break;
    }
    case Family::unsupported:
        ThrowNotImplemented("Writing");
    case Family::unknown:
        break;  // writes nothing
    }
}

// Writes bytes as they are (ANSI or UTF-8 already).
void CStdioFileEx::WriteAnsi(const std::string& bytes) {
    if (bytes.empty())
        return;
    GrowByteBuffer(static_cast<UINT>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
    WriteBytes(static_cast<UINT>(bytes.size()));
}

void CStdioFileEx::WriteString(LPCTSTR text) {
    if (!text)
        AfxThrowInvalidArgException();
    WriteWide(TranslateLineFeeds(text));
}

void CStdioFileEx::WriteStringA(LPCSTR text) {
    if (!text)
        AfxThrowInvalidArgException();
    // Translated here once, since neither WriteAnsi nor WriteWide touches line feeds.
    const std::string translated = TranslateLineFeeds(text);
    if (FamilyOf(m_encoding) == Family::ansi)
        WriteAnsi(translated);
    else
        WriteWide(FromCodePage(CP_ACP, translated.data(), translated.size()));
}
