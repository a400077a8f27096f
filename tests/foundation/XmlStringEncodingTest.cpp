/*
 * Checks how record text passes between bytes and wide strings: which encoding decodes it, what a
 * failed conversion does, and what is written back. A reader is made from a declaration and a
 * small record, its cursor is placed on the child T, and T is read as wide text, as a CString or
 * as a file name. Failed text conversions must leave the output as it was and count one error,
 * while file names accept undecodable bytes and must give them back. Writers take wide text and
 * produce UTF-8, so the round trips join both directions.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/XmlString.h"
#include "tests/foundation/XmlTestSupport.h"

namespace xml_string_encoding_test {

using DM::XmlString;

namespace {

// One record to decode: the declaration goes in front of the root and the bytes become the content
// of T. The wide text is compared only when the case is valid.
struct EncodingCase {
    const char* declaration;
    const char* bytes;
    bool valid;
    std::wstring wide;  // when valid
};

TEST(XmlStringEncoding, TextIsDecodedByTheDeclaredEncoding) {
    // Without a declared encoding the bytes are read as UTF-8, and the encoding's name matches in
    // upper or lower case. Byte 0x80 tells windows-1252 from a plain widening of bytes: it must
    // give U+20AC, not U+0080. Under windows-1250 the byte 0xE9 has to fail rather than be decoded
    // by another table.
    const EncodingCase cases[] = {
        {"", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", true, L"\u00e9t\u00e9 \u20ac"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xF0\x9F\x98\x80", true, L"\U0001F600"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "&lt;\xC3\xA9&gt;", true, L"<\u00e9>"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xE9", true, L"\u00e9"},
        {"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>", "\x80 \x9F", true, L"\u20ac \u0178"},
        // One character per byte, also for bytes that would be UTF-8 and the
        // five the code page leaves undefined.
        {"<?xml version='1.0' encoding='WINDOWS-1252'?>", "\xC3\xA9\x81", true, L"\u00c3\u00a9\u0081"},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", "\xE9", false, L""},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xE9", false, L""},
        {"<?xml version=\"1.0\"?>", "\xE9", false, L""},
        {"", "\xC0\xAF", false, L""},  // overlong
        {"", "\xED\xA0\x80", false, L""},  // a surrogate
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.declaration << " / " << c.bytes);
        const std::string text = std::string(c.declaration) + "<R><T>" + c.bytes + "</T></R>";
        XmlString root = XmlString::XmlStringFromText(text.c_str(), true);
        root.FindElement("R", false, true);
        // The cursor is linked to root by the argument true, which is why the one failed read
        // below shows up in both error counts.
        XmlString cursor = root.GetElement(true);
        cursor.FindElement("T", false, true);
        // The starting value shows whether a failed read touched the output; it must still be
        // there afterwards.
        std::wstring wide = L"unchanged";
        EXPECT_EQ(cursor.ReadWString(wide), c.valid);
        EXPECT_EQ(wide, c.valid ? c.wide : L"unchanged");
        // A failed conversion counts in the cursor and in the record around it.
        EXPECT_EQ(cursor.GetErrorCount(), c.valid ? 0u : 1u);
        EXPECT_EQ(root.GetErrorCount(), c.valid ? 0u : 1u);
    }
}

TEST(XmlStringEncoding, ClassLibraryStringsReadTheDecodedText) {
    // The reference &lt;, the windows-1252 byte and the tab reference &x9; stand side by side, so
    // references and encoding both have to be resolved in one read.
    XmlString reader = OnChild(XmlString::XmlStringFromText(
                                   "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R><T>&lt;\xE9&x9;</T></R>", true),
                               "R", "T");
    CString text;
    EXPECT_TRUE(reader.ReadCString(text));
    EXPECT_STREQ(text.GetString(), L"<\u00e9\t");
    EXPECT_EQ(reader.GetErrorCount(), 0u);

    // The new reader brings its own error count, so the 1 expected below comes from this failed
    // read alone.
    reader = OnChild(XmlString::XmlStringFromText("<R><T>\xE9</T></R>", true), "R", "T");
    text = L"unchanged";
    EXPECT_FALSE(reader.ReadCString(text));
    EXPECT_STREQ(text.GetString(), L"unchanged");
    EXPECT_EQ(reader.GetErrorCount(), 1u);
}

TEST(XmlStringEncoding, EmptyTextConvertsWithoutError) {
    XmlString reader = XmlString::XmlStringFromText("<R/>", true);
    // Empty text has to replace the old content with an empty string; an "x" left in place would
    // mean the conversion was skipped.
    std::wstring wide = L"x";
    EXPECT_TRUE(reader.ToWide("", wide));
    EXPECT_EQ(wide, L"");
    XmlString writer(false);  // a writer converts as UTF-8, what it writes
    EXPECT_TRUE(writer.ToWide("\xC3\xA9", wide));
    EXPECT_EQ(wide, L"\u00e9");
    EXPECT_EQ(reader.GetErrorCount() + writer.GetErrorCount(), 0u);
}

TEST(XmlStringEncoding, WideTextRoundTrips) {
    // The texts include characters outside ASCII, one beyond the 16-bit range, markup characters,
    // a tab and a line feed, all of which must survive writing and reading.
    const std::wstring texts[] = {L"plain", L"\u00e4\u00f6\u00fc \u00b5s \u20ac", L"\U0001F600 <&>\t\"",
                                  L"two\nlines"};
    for (const std::wstring& text : texts) {
        XmlString writer(true);
        writer.OpenElement("R", true);
        writer.WriteWTextElement("T", text.c_str());
        writer.CloseElement(true);
        XmlString reader = ReadBack(std::move(writer), "R", "T");
        std::wstring read;
        EXPECT_TRUE(reader.ReadWString(read));
        EXPECT_EQ(read, text);
        EXPECT_EQ(reader.GetErrorCount(), 0u);
    }
}

// A file name read and written again: bytes that are not UTF-8 stay the bytes
// they were in a UTF-8 record; a windows-1252 record's characters are written
// as UTF-8, the writer's encoding.
TEST(XmlStringEncoding, FileNamesComeBackAsTheBytesTheyWere) {
    struct Case {
        const char* declaration;
        const char* bytes;
        const char* written;
    };
    // In the windows-1252 case 0xFF and 0xFE are the characters U+00FF and U+00FE, so UTF-8 output
    // turns them into C3 BF and C3 BE. In the first case the same two bytes are no valid UTF-8 and
    // come out unchanged.
    const Case cases[] = {
        {"", "a\xFF\xFE.xml", "a\xFF\xFE.xml"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xC3\xA4/\xE9 &lt;x&gt;", "\xC3\xA4/\xE9 &lt;x&gt;"},
        {"", "\xED\xA0\x80\xC0\xAF", "\xED\xA0\x80\xC0\xAF"},  // a surrogate and an overlong form
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xFF\xFE", "\xC3\xBF\xC3\xBE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string text = std::string(c.declaration) + "<R><T>" + c.bytes + "</T></R>";
        XmlString reader = OnChild(XmlString::XmlStringFromText(text.c_str(), true), "R", "T");
        std::wstring name;
        // Bytes that make ReadWString fail, such as a lone 0xE9 in a UTF-8 record, must be
        // accepted here and carried in the wide name so that WriteFileName can restore them.
        EXPECT_TRUE(reader.ReadFileName(name));
        XmlString writer(false);
        EXPECT_TRUE(writer.WriteFileName("T", name.c_str()));
        // The line feed in front belongs to the expected text: the writer puts it before a text
        // element even when no element is open.
        EXPECT_EQ(writer.GetText(), std::string("\n<T>") + c.written + "</T>");
        EXPECT_EQ(reader.GetErrorCount() + writer.GetErrorCount(), 0u);
    }
}

}  // namespace

}  // namespace xml_string_encoding_test
