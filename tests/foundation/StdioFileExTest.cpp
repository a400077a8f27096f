/*
 * Checks a text file class by the exact bytes it leaves on disk and by the lines it reads back.
 * Opening a file looks for a byte order mark or writes one, which settles the encoding and the
 * starting position; reading and writing then convert between that encoding and wide or ANSI text.
 * Many writers sit in an inner block, so that their destructor closes the file before its bytes
 * are compared. TextFile opens up the protected settings, and the small helpers collect lines,
 * build UTF-16 bytes or turn exceptions into comparable values.
 */
#include "foundation/StdioFileEx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/tests/mfc/CaughtException.h"
#include "platform/tests/win32/ScratchFolder.h"
#include "tests/support/PrintStrings.h"

namespace stdio_file_ex_test {

using namespace std::string_literals;

namespace {

// A text file whose encoding and line-end mode a test may set (the program
// never changes them).
class TextFile : public CStdioFileEx {
public:
    // Both settings are made before Open, because Open writes the mark of a new file in this
    // encoding. A mark found in an existing file replaces the encoding given here.
    explicit TextFile(int encoding = kDefaultEncoding, int lineEndMode = kDefaultLineEndMode) {
        m_encoding = encoding;
        m_lineEndMode = lineEndMode;
    }
    int Encoding() const { return m_encoding; }
    UINT BomLength() const { return m_bomLength; }
    // Size of the byte buffer that holds a line while it is read, not the length of the line.
    std::size_t ByteCapacity() const { return m_bytes.size(); }
};

constexpr UINT kCreate = CFile::modeCreate | CFile::modeWrite;
// With modeNoTruncate, modeCreate opens an existing file without emptying it. Read access lets
// Open see a mark that is already there.
constexpr UINT kAppend = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite;

// The two overloads let ReadLines choose the wide or the ANSI reader by the type of its line
// variable.
BOOL ReadOne(CStdioFileEx& file, CString& line) { return file.ReadString(line); }
BOOL ReadOne(CStdioFileEx& file, CStringA& line) { return file.ReadStringA(line); }

// Every line up to the end, read as wide (CString) or ANSI (CStringA) text.
template <class Text = CString>
std::vector<Text> ReadLines(CStdioFileEx& file) {
    std::vector<Text> lines;
    Text line;
    // The loop ends at the first FALSE, so an empty line reported as TRUE still becomes an element
    // of the result.
    while (ReadOne(file, line))
        lines.push_back(line);
    return lines;
}

// The little-endian bytes of UTF-16 units.
std::string Utf16Bytes(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) {
        // Low byte first: the unit 0x20AC becomes AC 20. Characters beyond U+FFFF must come in as
        // two units, as nothing is combined or split here.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// What a reader or writer raised as std::logic_error, or "".
template <class Action>
std::string LogicErrorOf(Action action) {
    // Only std::logic_error is turned into text; any other exception passes through to the test
    // framework.
    try {
        action();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "";
}

// The cause of the CFileException an action raised, or -1.
template <class Action>
int FileErrorCauseOf(Action action) {
    CException* e = CaughtException(action);
    auto* file = dynamic_cast<CFileException*>(e);
    // Gives -1 both when nothing was raised and when the exception is of another type, so neither
    // can be mistaken for a file error cause.
    const int cause = file ? file->m_cause : -1;
    // MFC exceptions caught by pointer are released with Delete, and only after the cause has been
    // read from the object.
    if (e)
        e->Delete();
    return cause;
}

}  // namespace

TEST(CStdioFileEx, ANewFileIsUtf8WithItsMarkAndCrLf) {
    ScratchFolder folder;
    const std::wstring path = folder / "settings.ovsettings";
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path.c_str(), kCreate));
        file.WriteString(L"[Gr\u00FC\u00DFe]\n");
        file.WriteStringA("x=\xE9\n");  // ANSI text: 0xE9 is e acute
    }
    EXPECT_EQ(folder.ReadFile("settings.ovsettings"), "\xEF\xBB\xBF[Gr\xC3\xBC\xC3\x9F" "e]\r\nx=\xC3\xA9\r\n");

    CStdioFileEx file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(file.GetPosition(), 3u);  // behind the mark
    // The line feed at the end gives one more, empty line.
    EXPECT_EQ(ReadLines(file), (std::vector<CString>{L"[Gr\u00FC\u00DFe]", L"x=\u00E9", L""}));
}

TEST(CStdioFileEx, EveryEncodingIsWrittenAndReadBack) {
    // Two lines, written as wide text and as ANSI text; the wide text's second
    // line holds a character beyond U+FFFF, which ANSI lacks.
    const wchar_t* wideText = L"\u00C4 \u20AC\n\U0001F600!";
    // In Windows-1252, C4 is the same letter and 80 the same euro sign as in the wide text, so the
    // first lines agree in every encoding. The '?' stands where the wide text has its character
    // beyond ANSI.
    const char* ansiText = "\xC4 \x80\n?!";
    const std::string utf8 = "\xC3\x84 \xE2\x82\xAC\r\n";
    const std::string utf16 = Utf16Bytes({0xC4, u' ', 0x20AC, u'\r', u'\n'});
    struct Case {
        int encoding;
        std::string wideBytes;
        std::string ansiBytes;
    };
    // In UTF-16, U+1F600 needs two units: 1F600 less 10000 is F600, whose upper ten bits 3D give
    // D83D and lower ten bits 200 give DE00. In UTF-8 the same character takes the four bytes F0
    // 9F 98 80. The encodings without a mark differ from their partners only by the missing first
    // bytes.
    const Case cases[] = {
        {CStdioFileEx::encodingAnsi, "\xC4 \x80\r\n?!", "\xC4 \x80\r\n?!"},
        {CStdioFileEx::encodingUtf8, "\xEF\xBB\xBF" + utf8 + "\xF0\x9F\x98\x80!", "\xEF\xBB\xBF" + utf8 + "?!"},
        {CStdioFileEx::encodingUtf8NoBom, utf8 + "\xF0\x9F\x98\x80!", utf8 + "?!"},
        {CStdioFileEx::encodingUtf16Le, "\xFF\xFE" + utf16 + Utf16Bytes({0xD83D, 0xDE00, u'!'}),
         "\xFF\xFE" + utf16 + Utf16Bytes(u"?!")},
        {CStdioFileEx::encodingUtf16LeNoBom, utf16 + Utf16Bytes({0xD83D, 0xDE00, u'!'}), utf16 + Utf16Bytes(u"?!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        ScratchFolder folder;
        const std::wstring wideFile = folder / "wide.txt";
        {
            TextFile wideWriter(c.encoding);
            ASSERT_TRUE(wideWriter.Open(wideFile.c_str(), kCreate));
            wideWriter.WriteString(wideText);
            TextFile ansiWriter(c.encoding);
            ASSERT_TRUE(ansiWriter.Open((folder / "ansi.txt").c_str(), kCreate));
            ansiWriter.WriteStringA(ansiText);
        }
        EXPECT_EQ(folder.ReadFile("wide.txt"), c.wideBytes);
        EXPECT_EQ(folder.ReadFile("ansi.txt"), c.ansiBytes);

        // A file without a mark is read in the reader's own encoding.
        const bool keepsWide = c.encoding != CStdioFileEx::encodingAnsi;
        TextFile reader(c.encoding);
        ASSERT_TRUE(reader.Open(wideFile.c_str(), CFile::modeRead));
        EXPECT_EQ(ReadLines(reader),
                  (std::vector<CString>{L"\u00C4 \u20AC", keepsWide ? L"\U0001F600!" : L"?!"}));
        // The same object is closed and opened again, which must start a fresh read from the
        // beginning of the text.
        reader.Close();
        ASSERT_TRUE(reader.Open(wideFile.c_str(), CFile::modeRead)) << "again";
        // Read as ANSI, the character beyond U+FFFF turns into a single '?', not one for each of
        // its UTF-16 units or UTF-8 bytes.
        EXPECT_EQ(ReadLines<CStringA>(reader), (std::vector<CStringA>{"\xC4 \x80", "?!"}));
    }
}

TEST(CStdioFileEx, AUtf16SurrogatePairInTheFileIsOneCharacter) {
    ScratchFolder folder;
    // D834 DD1E combines to U+1D11E: 34 shifted left by ten bits is D000, plus 11E and 10000. DBFF
    // DFFF is the largest pair possible and gives U+10FFFF, the last code point.
    const std::wstring path = folder.MakeFile(
        "pair.txt", "\xFF\xFE" + Utf16Bytes({u'a', 0xD834, 0xDD1E, u'\r', u'\n', 0xDBFF, 0xDFFF}));
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    wchar_t buffer[8];
    ASSERT_EQ(file.ReadString(buffer, 8), buffer);
    EXPECT_STREQ(buffer, L"a\U0001D11E");
    CString last;
    ASSERT_TRUE(file.ReadString(last));
    EXPECT_STREQ(last, L"\U0010FFFF");
    // The pair was the end of the file with no line feed behind it, so no empty line follows.
    EXPECT_FALSE(file.ReadString(last));
    file.Close();

    // A last odd byte is no UTF-16 unit; it shows as a replacement character.
    const std::wstring odd = folder.MakeFile("odd.txt", "\xFF\xFE" + Utf16Bytes(u"b") + "c");
    ASSERT_TRUE(file.Open(odd.c_str(), CFile::modeRead));
    ASSERT_TRUE(file.ReadString(last));
    EXPECT_STREQ(last, L"b\uFFFD");
}

TEST(CStdioFileEx, MixedLineEndsInTextAndBinaryMode) {
    struct Case {
        int encoding;
        std::string bytes;
    };
    // A line ends at '\n', with or without a '\r' before it, while a lone '\r' is ordinary text.
    // The UTF-16 case repeats the same characters to show that line ends are found in units and
    // not in single bytes.
    const Case cases[] = {
        {CStdioFileEx::encodingUtf8NoBom, "a\r\nb\nc\rd\n"},
        {CStdioFileEx::encodingUtf16LeNoBom, Utf16Bytes(u"a\r\nb\nc\rd\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        ScratchFolder folder;
        const std::wstring path = folder.MakeFile("mixed.txt", c.bytes);
        TextFile text(c.encoding);
        ASSERT_TRUE(text.Open(path.c_str(), CFile::modeRead | CFile::typeText));
        // Text mode removes "\r\n" as well as "\n", so the first two lines look alike although
        // their ends differ in the file.
        EXPECT_EQ(ReadLines(text), (std::vector<CString>{L"a", L"b", L"c\rd", L""}));
        text.Close();
        TextFile binary(c.encoding);
        ASSERT_TRUE(binary.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
        // Binary mode hands each line over with its line end untouched, which lets a caller tell
        // "\r\n" from "\n".
        EXPECT_EQ(ReadLines(binary), (std::vector<CString>{L"a\r\n", L"b\n", L"c\rd\n", L""}));
    }
}

TEST(CStdioFileEx, LineFeedsAreWrittenAsTheLineEndModeSays) {
    struct Case {
        int lineEndMode;
        UINT type;
        std::string expected;
    };
    // The mode matters only for text files: the third and the last row both ask for a carriage
    // return, but the binary one keeps its '\n'.
    const Case cases[] = {
        {CStdioFileEx::lineEndCrLf, CFile::typeText, "x\r\ny\r"},
        {CStdioFileEx::lineEndLf, CFile::typeText, "x\ny\r"},
        {CStdioFileEx::lineEndCr, CFile::typeText, "x\ry\r"},
        {0, CFile::typeText, "xy\r"},  // an unknown mode drops line feeds
        {CStdioFileEx::lineEndCr, CFile::typeBinary, "x\ny\r"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        {
            TextFile file(CStdioFileEx::encodingUtf8NoBom, c.lineEndMode);
            ASSERT_TRUE(file.Open((folder / "out.txt").c_str(), kCreate | c.type));
            file.WriteString(L"x\ny\r");  // a carriage return is written as it is
        }
        EXPECT_EQ(folder.ReadFile("out.txt"), c.expected) << c.lineEndMode;
    }
}

TEST(CStdioFileEx, TheMarkOnOpeningSetsTheEncoding) {
    struct Case {
        std::string bytes;
        int encoding;
        UINT bomLength;
        const wchar_t* firstLine;  // null: reading is not implemented
    };
    // The first mark, FF FE 00 00, begins with the UTF-16 mark FF FE, so the longer one has to be
    // recognised first; otherwise the length would be 2 instead of 4. The s suffix keeps the zero
    // bytes, at which a plain literal would end when turned into a string.
    const Case cases[] = {
        {"\xFF\xFE\x00\x00" "a\x00\x00\x00"s, CStdioFileEx::encodingUtf32Le, 4, nullptr},  // not UTF-16
        {"\x00\x00\xFE\xFF\x00\x00\x00" "a"s, CStdioFileEx::encodingUtf32Be, 4, nullptr},
        {"\xFE\xFF\x00" "a"s, CStdioFileEx::encodingUtf16Be, 2, nullptr},
        {"\xFF\xFE" "a\x00"s, CStdioFileEx::encodingUtf16Le, 2, L"a"},
        {"\xEF\xBB\xBF" "a", CStdioFileEx::encodingUtf8, 3, L"a"},
        {"x", CStdioFileEx::kDefaultEncoding, 0, L"x"},  // too short for a mark: read from the start
        {"ab", CStdioFileEx::kDefaultEncoding, 0, L"ab"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::wstring path = folder.MakeFile("in.txt", c.bytes);
        TextFile file(CStdioFileEx::kDefaultEncoding);
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        EXPECT_EQ(file.Encoding(), c.encoding) << c.bytes;
        EXPECT_EQ(file.BomLength(), c.bomLength) << c.bytes;
        // Reading starts right behind the mark, or at 0 without one, so the bytes looked at during
        // detection are not lost to the first line.
        EXPECT_EQ(file.GetPosition(), c.bomLength) << c.bytes;
        if (c.firstLine) {
            CString line;
            ASSERT_TRUE(file.ReadString(line));
            EXPECT_STREQ(line, c.firstLine);
        } else {
            CString line;
            CStringA narrow;
            // Opening such a file succeeds; the unsupported encoding is reported only when a line
            // is asked for, by either reader.
            EXPECT_EQ(LogicErrorOf([&] { file.ReadString(line); }),
                      "Reading files with this encoding is not yet implemented.");
            EXPECT_EQ(LogicErrorOf([&] { file.ReadStringA(narrow); }),
                      "Reading files with this encoding is not yet implemented.");
        }
    }

    ScratchFolder folder;
    TextFile unsupported(CStdioFileEx::encodingUtf16Be);
    // Creating the file works and writes the mark. Only the text writers refuse, which is why the
    // file ends up holding FE FF and nothing more.
    ASSERT_TRUE(unsupported.Open((folder / "be.txt").c_str(), kCreate));
    EXPECT_EQ(LogicErrorOf([&] { unsupported.WriteString(L"x"); }),
              "Writing files with this encoding is not yet implemented.");
    EXPECT_EQ(LogicErrorOf([&] { unsupported.WriteStringA("x"); }),
              "Writing files with this encoding is not yet implemented.");
    // Closed by hand, since the object is still alive when the bytes are compared.
    unsupported.Close();
    EXPECT_EQ(folder.ReadFile("be.txt"), "\xFE\xFF");
}

TEST(CStdioFileEx, AppendingToAnExistingFileKeepsItsFirstBytes) {
    struct Case {
        std::string existing;
        const wchar_t* appended;
        std::string expected;
    };
    const Case cases[] = {
        // without a mark: nothing is written over "hel"
        {"hello\r\n", L"x\n", "hello\r\nx\r\n"},
        // a UTF-16 file goes on in UTF-16
        {"\xFF\xFE" + Utf16Bytes(u"a\r\n"), L"\u00E4\n", "\xFF\xFE" + Utf16Bytes(u"a\r\n\u00E4\r\n")},
        // an empty file gets the mark
        {"", L"x\n", "\xEF\xBB\xBFx\r\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::wstring path = folder.MakeFile("log.txt", c.existing);
        {
            CStdioFileEx file;
            ASSERT_TRUE(file.Open(path.c_str(), kAppend));
            // The open mode only keeps the old contents and does not move to the end. Without this
            // step the text would be written over what is already there.
            file.SeekToEnd();
            file.WriteString(c.appended);
        }
        EXPECT_EQ(folder.ReadFile("log.txt"), c.expected);
    }

    // Creating without modeNoTruncate starts the file anew, mark first.
    ScratchFolder folder;
    const std::wstring path = folder.MakeFile("new.txt", "old contents");
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path.c_str(), kCreate));
        file.WriteString(L"x");
    }
    EXPECT_EQ(folder.ReadFile("new.txt"), "\xEF\xBB\xBFx");
}

TEST(CStdioFileEx, ALongLineIsReadWhole) {
    ScratchFolder folder;
    const std::string longLine(1000, 'q');
    const std::wstring path = folder.MakeFile("long.txt", longLine + "\nend");
    TextFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CStringA line;
    ASSERT_TRUE(file.ReadStringA(line));
    EXPECT_EQ(line.GetString(), longLine);
    // Three steps hold 768 bytes, too few for the 1000 of the line, so a fourth is needed: 1024.
    EXPECT_EQ(file.ByteCapacity(), 1024u);  // grown in steps of 256
    ASSERT_TRUE(file.ReadStringA(line));
    EXPECT_STREQ(line, "end");
    EXPECT_FALSE(file.ReadStringA(line));  // no line feed at the end: no empty line
}

TEST(CStdioFileEx, BufferReadersCutTerminateAndStopAtTheEnd) {
    ScratchFolder folder;
    const std::wstring path = folder.MakeFile("lines.txt", "abcdef\r\nxy");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));

    // The fill character makes an untouched buffer recognisable.
    wchar_t wide[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(file.ReadString(wide, 0), wide);  // size 0: untouched, nothing read
    EXPECT_EQ(wide[0], L'#');
    // The size counts the terminator, so 4 leaves room for three characters. "def" and the line
    // end are consumed as well, and the next read starts at "xy".
    EXPECT_EQ(file.ReadString(wide, 4), wide);
    EXPECT_STREQ(wide, L"abc");  // the rest of the line is gone
    char narrow[8];
    EXPECT_EQ(file.ReadStringA(narrow, 8), narrow);
    EXPECT_STREQ(narrow, "xy");  // this read found the end: no empty line follows
    EXPECT_EQ(file.ReadString(wide, 4), nullptr);
    EXPECT_EQ(file.ReadStringA(narrow, 8), nullptr);

    // The file is at its end and open only for reading, yet the null pointer is what gets
    // reported, for readers and writers alike.
    EXPECT_NE(dynamic_cast<CInvalidArgException*>(CaughtException([&] { file.ReadString(nullptr, 4); })), nullptr);
    EXPECT_NE(dynamic_cast<CInvalidArgException*>(CaughtException([&] { file.ReadStringA(nullptr, 4); })), nullptr);
    EXPECT_NE(dynamic_cast<CInvalidArgException*>(CaughtException([&] { file.WriteString(nullptr); })), nullptr);
    EXPECT_NE(dynamic_cast<CInvalidArgException*>(CaughtException([&] { file.WriteStringA(nullptr); })), nullptr);
}

TEST(CStdioFileEx, PositionsAndLengthCountTheMark) {
    ScratchFolder folder;
    CStdioFileEx file;
    ASSERT_TRUE(file.Open((folder / "pos.txt").c_str(), CFile::modeCreate | CFile::modeReadWrite));
    file.WriteString(L"ab\n");
    // Three bytes of mark, two letters and the two bytes of the line end make 7.
    EXPECT_EQ(file.GetPosition(), 7u);
    // Offsets count from the physical start, so 3 is the first character and 0 would be the mark.
    // A C stream open for reading and writing also needs a seek or a flush between a write and the
    // next read.
    EXPECT_EQ(file.Seek(3, CFile::begin), 3u);
    EXPECT_EQ(file.GetLength(), 7u);
    EXPECT_EQ(file.GetPosition(), 3u);  // the length leaves the position where it was
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, L"ab");
}

TEST(CStdioFileEx, FailuresRaiseOrReportFileExceptions) {
    ScratchFolder folder;
    CStdioFileEx missing;
    CFileException error;
    // With an exception object passed in, a failed Open returns FALSE and fills in the cause
    // instead of raising.
    EXPECT_FALSE(missing.Open((folder / "missing.txt").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    // A stream opened only for writing cannot read.
    const std::wstring path = folder.MakeFile("w.txt", "text");
    CStdioFileEx writeOnly;
    // Open must succeed although this stream cannot be read to look for a mark; the failure is
    // left to the first read.
    ASSERT_TRUE(writeOnly.Open(path.c_str(), CFile::modeWrite));
    CString line;
    EXPECT_EQ(FileErrorCauseOf([&] { writeOnly.ReadString(line); }), CFileException::genericException);
    writeOnly.Close();

    // Nor can a read-only stream write (seen when the buffered bytes go out).
    CStdioFileEx readOnly;
    ASSERT_TRUE(readOnly.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(FileErrorCauseOf([&] { readOnly.WriteString(L"x"); }), CFileException::genericException);
}

}  // namespace stdio_file_ex_test
