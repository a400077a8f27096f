/*
 * Checks how CStdioFile turns wide text into bytes on disk and back again. The tests write or
 * prepare a file in a ScratchFolder, then compare its raw bytes through ReadFile or its text
 * through ReadString, so the writing side and the reading side can be judged apart. A writer has
 * to be closed before its bytes are compared, which the inner blocks or an explicit Close see to.
 */
#include "platform/mfc/afx.h"
#include "platform/tests/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform_stdio_file_test {

namespace {

std::vector<CString> ReadLines(CStdioFile& file) {
    std::vector<CString> lines;
    CString line;
    // ReadString answers false at the end of the file and cuts the line feed from what it stores,
    // so the vector holds bare line texts.
    while (file.ReadString(line))
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(CStdioFile, TextModeTranslatesLineEndsAndBinaryModeKeepsThem) {
    ScratchFolder folder;
    std::wstring path = folder / "lines.txt";
    {
        CStdioFile text(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        text.WriteString(L"first\nsecond\n");
    }
    EXPECT_EQ(folder.ReadFile("lines.txt"), "first\r\nsecond\r\n");
    {
        CStdioFile text(path.c_str(), CFile::modeRead);
        EXPECT_EQ(ReadLines(text), (std::vector<CString>{L"first", L"second"}));
    }
    {
        // Without translation the carriage return stays in the data and just the line feed is cut:
        // "first\r\n" comes back as "first\r".
        CStdioFile binary(path.c_str(), CFile::modeRead | CFile::typeBinary);
        EXPECT_EQ(ReadLines(binary), (std::vector<CString>{L"first\r", L"second\r"}));
    }
}

TEST(CStdioFile, StringsTravelInTheAnsiCodePage) {
    ScratchFolder folder;
    std::wstring path = folder / "ansi.txt";
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        file.WriteString(L"\u00fc\u20ac\u4e00");  // ü and € have bytes in 1252, the ideograph has none
    }
    EXPECT_EQ(folder.ReadFile("ansi.txt"), "\xfc\x80?");
    CStdioFile file(path.c_str(), CFile::modeRead | CFile::typeBinary);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, CString(L"\u00fc\u20ac?"));
}

TEST(CStdioFile, KeepingAnExistingFileWritesFromItsStartAndNeverAppends) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("log.txt", "abcdef");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                            CFile::shareDenyWrite | CFile::typeBinary));
    // Overwrites "ab" in place, so the length stays 6. After the seek to the end, "!" lands at
    // offset 6 and moves the position to 7.
    file.Write("XY", 2);
    EXPECT_EQ(file.GetLength(), 6u);  // buffered bytes count once the stream moves
    EXPECT_EQ(file.Seek(0, CFile::end), 6u);
    file.WriteString(L"!");
    EXPECT_EQ(file.GetPosition(), 7u);
    file.Close();
    EXPECT_EQ(folder.ReadFile("log.txt"), "XYcdef!");

    // Closing released the file.
    CFile exclusive;
    EXPECT_TRUE(exclusive.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
}

TEST(CStdioFile, BufferFormReadsALineWithItsLineFeedCutToTheBuffer) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("lines.txt", "abc\r\nlonger line\n");
    CStdioFile file(path.c_str(), CFile::modeRead);
    // Room for five characters and the terminator: "longer line\n" comes in pieces of 5, 5 and 2,
    // with the line feed in the last.
    wchar_t buffer[6];
    EXPECT_STREQ(file.ReadString(buffer, 6), L"abc\n");
    EXPECT_STREQ(file.ReadString(buffer, 6), L"longe");
    EXPECT_STREQ(file.ReadString(buffer, 6), L"r lin");
    EXPECT_STREQ(file.ReadString(buffer, 6), L"e\n");
    EXPECT_EQ(file.ReadString(buffer, 6), nullptr);
}

}  // namespace platform_stdio_file_test
