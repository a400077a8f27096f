// What a record's reader does not take is kept as it stood and written back
// after what the reader's owner writes: attributes, and child elements byte
// for byte at the same depth.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "foundation/XmlKeptContent.h"
#include "foundation/XmlString.h"

namespace xml_kept_content_test {
namespace {

using DM::XmlKeptContent;
using DM::XmlString;

constexpr std::array<std::string_view, 2> kKnown = {"Name", "Time"};
constexpr std::array<std::string_view, 1> kKnownAttributes = {"id"};

// A record written as our writer lays it out: E holds two known children and
// a newer program's attribute and children between and after them.
const std::string kRecord = "<R>\n"
                            "\t<E id=\"7\" origin=\"scope &amp; probe\">\n"
                            "\t\t<Name>n</Name>\n"
                            "\t\t<Note lang=\"en\">\n\t\t\t<Line>a&lt;b</Line>\n\t\t</Note>\n"
                            "\t\t<Time>5</Time>\n"
                            "\t\t<Tag />\n"
                            "\t</E>\n"
                            "</R>";

// Writes E again: its own attribute and children, then what was kept.
std::string Rewrite(const XmlKeptContent& kept) {
    XmlString writer(false);
    writer.OpenElement("R", false);
    writer.OpenElement("E", true);
    writer.WriteAttribute("id", "7");
    kept.WriteAttributes(writer);
    writer.WriteTextElement("Name", "n");
    writer.WriteInt64Element("Time", 5);
    kept.WriteChildren(writer);
    writer.CloseElement(true);
    writer.CloseElement(true);
    return writer.GetText();
}

TEST(XmlKeptContent, UnknownAttributesAndChildrenGoBackAsTheyStood) {
    XmlString reader = XmlString::XmlStringFromText(kRecord.c_str(), true);
    ASSERT_TRUE(reader.FindElement("R", false, true));
    XmlString r = reader.GetElement(true);
    ASSERT_TRUE(r.FindElement("E", false, true));
    XmlKeptContent kept;
    kept.Keep(r, kKnown, kKnownAttributes);
    EXPECT_EQ(kept.GetChildNames(), (std::vector<std::string>{"Note", "Tag"}));
    // The reader's cursor has not moved: it still reads E's children.
    XmlString e = r.GetElement(true);
    EXPECT_TRUE(e.FindElement("Time", false, true));

    EXPECT_EQ(Rewrite(kept), "<R>\n"
                             "\t<E id=\"7\" origin=\"scope &amp; probe\">\n"
                             "\t\t<Name>n</Name>\n"
                             "\t\t<Time>5</Time>\n"
                             "\t\t<Note lang=\"en\">\n\t\t\t<Line>a&lt;b</Line>\n\t\t</Note>\n"
                             "\t\t<Tag />\n"
                             "\t</E>\n"
                             "</R>");
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

TEST(XmlKeptContent, ChildrenKeptOneByOneAndSkippedNamesAreLeftOut) {
    XmlString reader = XmlString::XmlStringFromText("<R><E/><F a=\"1\"><G/></F></R>", true);
    ASSERT_TRUE(reader.FindElement("R", false, true));
    XmlString r = reader.GetElement(true);
    XmlKeptContent kept;
    std::string name;
    for (bool found = r.NextElement(name, false); found; found = r.NextElement(name, true))
        kept.KeepChild(r, name);
    EXPECT_EQ(kept.GetChildNames(), (std::vector<std::string>{"E", "F"}));

    constexpr std::array<std::string_view, 1> kSkipped = {"E"};
    XmlString writer(false);
    writer.OpenElement("R", false);
    kept.WriteChildren(writer, kSkipped);
    writer.CloseElement(true);
    EXPECT_EQ(writer.GetText(), "<R>\n\t<F a=\"1\"><G/></F>\n</R>");

    kept.Clear();
    EXPECT_TRUE(kept.IsEmpty());
    // Without a current child nothing is kept.
    XmlString empty = XmlString::XmlStringFromText("<R/>", true);
    kept.Keep(empty, kKnown);
    EXPECT_TRUE(kept.IsEmpty());
}

}  // namespace
}  // namespace xml_kept_content_test
