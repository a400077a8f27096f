/*
 * Checks reading through XmlString cursors: the tests parse short records, move to a child and
 * read its text, numbers or attributes. A search or step makes an element the current child, the
 * read calls work on that child, and entering it makes its children the ones to search. Failures
 * are reported by a false result and an error count, which linked cursors pass on to the cursor
 * they were entered from. The later tests cover copies, moved-from objects, tolerated and
 * malformed markup, deep nesting and long runs of skipped nodes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/XmlString.h"
#include "tests/foundation/XmlTestSupport.h"

namespace xml_string_read_test {

using DM::XmlString;

namespace {

// The argument true makes the reader keep its own copy of the text. ReaderOnT depends on that,
// because the string it builds is gone by the time the reader is used.
XmlString Reader(const std::string& text) { return XmlString::XmlStringFromText(text.c_str(), true); }

// A reader whose current child is the first element named T below the root R.
XmlString ReaderOnT(const std::string& inner) { return OnChild(Reader("<R>" + inner + "</R>"), "R", "T"); }

TEST(XmlStringRead, WrittenTextReadsBackUnchanged) {
    // Each text is a trap for one decoding rule. Since raw tabs are dropped on reading, a tab has
    // to be written as a reference; since "&x9;" reads as a tab, the ampersand of a literal "&x9;"
    // has to be escaped.
    const std::string texts[] = {
        "plain",
        "tab\there and\tthere",
        "&<>\"'",
        "&quot; &apos; &#65; stay",
        "&x9; &amp; written literally",
        "line one\nline two",
        "\nleading and trailing line feeds\n",
        "windows\r\nline end",
        "  blanks around  ",
        "a;b&c&d;e",
        "\t",
        "\xC3\xA9t\xC3\xA9",
    };
    for (const std::string& text : texts) {
        // On new lines, the text gets a frame of line feeds and indentation that reading must
        // remove again without eating line feeds that belong to the text. CloseElement gets the
        // same flag so that the end tag fits the layout.
        for (bool onNewLines : {false, true}) {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" on new lines: " << onNewLines);
            XmlString writer(true);
            writer.OpenElement("R", true);
            writer.OpenElement("T", true);
            writer.WriteText(text.c_str(), onNewLines);
            writer.CloseElement(onNewLines);
            writer.CloseElement(true);
            XmlString reader = ReadBack(std::move(writer), "R", "T");
            std::string read;
            EXPECT_TRUE(reader.ReadText(read));
            EXPECT_EQ(read, text);
            EXPECT_EQ(reader.GetErrorCount(), 0u);
        }
    }
}

TEST(XmlStringRead, RawValuesDecodeByTheWritersRules) {
    struct Case {
        std::string raw;
        std::string decoded;
    };
    // Decoding drops tabs, takes off one framing line feed at each end and replaces the four
    // references. "\n\t\tone\n\t\ttwo\n\n\t" without tabs is "\none\ntwo\n\n", and without its
    // frame "one\ntwo\n". A line feed counts as framing only with a tab after it, so the case
    // without tabs keeps both of its line feeds.
    const Case cases[] = {
        {"&gt;&lt;&amp;&x9;", "><&\t"},
        {"&quot;", "&quot;"},                   // only the writer's four references are replaced
        {"&X9;&AMP;", "&X9;&AMP;"},             // case-sensitive
        {"a & b", "a & b"},                     // a reference left open by the next "&"
        {"&amp", "&amp"},                       // open at the end
        {"&x&gt;", "&x>"},
        {"x;y", "x;y"},
        {"a\tb", "ab"},                         // tabs are indentation
        {"&am\tp;", "&"},                       // even inside a reference
        {"\n\tframed\n\t", "framed"},
        {"\n\t\tone\n\t\ttwo\n\n\t", "one\ntwo\n"},  // at most one framing line feed
        {"\nno tab after the line feed\n", "\nno tab after the line feed\n"},
        {"  x  ", "  x  "},                     // surrounding blanks belong to the run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        XmlString reader = ReaderOnT("<T>" + c.raw + "</T>");
        std::string raw, decoded;
        EXPECT_TRUE(reader.ReadRawText(raw));
        EXPECT_EQ(raw, c.raw);
        // Reading the raw text does not move the cursor, so the decoded read sees the same child.
        EXPECT_TRUE(reader.ReadText(decoded));
        EXPECT_EQ(decoded, c.decoded);
        EXPECT_EQ(reader.GetErrorCount(), 0u);
    }
}

TEST(XmlStringRead, ValueIsTheFirstNonBlankTextRun) {
    struct Case {
        const char* inner;
        const char* value;
        bool hasContent;
    };
    // The value and the presence of content are separate questions: a child element or a CDATA
    // section counts as content but leaves the value empty. An empty value is no error, so
    // ReadRawText succeeds in each case.
    const Case cases[] = {
        {"<T>one<F/>two</T>", "one", true},
        {"<T> \n\t </T>", "", false},  // white space makes no node
        {"<T/>", "", false},
        {"<T><F/></T>", "", true},
        {"<T><![CDATA[c]]></T>", "", true},  // CDATA is a node, not the value
        {"<T><![CDATA[c]]>tail</T>", "tail", true},
        {"<T><!-- c -->x<?pi y?></T>", "x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        XmlString reader = ReaderOnT(c.inner);
        std::string raw;
        EXPECT_TRUE(reader.ReadRawText(raw));
        EXPECT_EQ(raw, c.value);
        EXPECT_EQ(reader.HasContent(), c.hasContent);
        EXPECT_EQ(reader.GetErrorCount(), 0u);
    }
}

TEST(XmlStringRead, IntegersFollowTheRuntimesDecimalRule) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // A number ends at the first character that is not a digit, so "0x10" gives 0 and "12abc"
    // gives 12. Text without a number also gives 0 and counts no error. Values beyond 64 bits stop
    // at the nearest limit instead of wrapping.
    const Case cases[] = {
        {"12abc", 12}, {"abc", 0}, {"true", 0}, {" -7", -7}, {"\n\t\t42\n\t", 42}, {"+5", 5}, {"0x10", 0},
        {"99999999999999999999", kMax}, {"-99999999999999999999", kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlString reader = ReaderOnT(std::string("<T a='") + c.text + "'>" + c.text + "</T>");
        // Both start at 1, a value no case expects, so a result of 0 proves that the read stored
        // it.
        std::int64_t element = 1, attribute = 1;
        EXPECT_TRUE(reader.ReadInt64(element));
        EXPECT_TRUE(reader.GetAttributeInt64("a", attribute, true));
        EXPECT_EQ(element, c.value);
        EXPECT_EQ(attribute, c.value);
        EXPECT_EQ(reader.GetErrorCount(), 0u);
    }
}

TEST(XmlStringRead, NarrowIntegersTakeTheLowBits) {
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1. In the same way 65537 is 2^16 + 1 and
    // gives 1 in 16 bits, and -1 has all bits set and gives 255 in 8 bits. The reads succeed;
    // losing the high bits is not reported as a failure.
    XmlString reader = ReaderOnT("<T a='4294967297'>4294967297</T>");
    std::int32_t i32 = 0, attribute = 0;
    std::uint16_t u16 = 0;
    std::uint8_t u8 = 0;
    EXPECT_TRUE(reader.ReadInt32(i32));
    EXPECT_TRUE(reader.GetAttributeInt32("a", attribute, true));
    EXPECT_EQ(i32, 1);
    EXPECT_EQ(attribute, 1);

    reader = ReaderOnT("<T>65537</T>");
    EXPECT_TRUE(reader.ReadUInt16(u16));
    EXPECT_EQ(u16, 1);
    reader = ReaderOnT("<T>-1</T>");
    EXPECT_TRUE(reader.ReadUInt8(u8));
    EXPECT_EQ(u8, 255);
}

TEST(XmlStringRead, BooleansAreIntegersNotZero) {
    // The word "true" is no number, reads as 0 and therefore gives false; only a nonzero integer
    // gives true.
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"2", true}, {"0", false}, {"true", false}};
    for (const auto& [text, expected] : cases) {
        XmlString reader = ReaderOnT(std::string("<T>") + text + "</T>");
        // Starting from the opposite value shows that the read really stored its result.
        bool value = !expected;
        EXPECT_TRUE(reader.ReadBool(value));
        EXPECT_EQ(value, expected) << text;
    }
}

TEST(XmlStringRead, FindingFromNextVisitsEveryNamedChildInOrder) {
    XmlString reader = Reader("<R><S>1</S>text<T>x</T><S>2</S><![CDATA[S]]><S>3</S></R>");
    reader.FindElement("R", false, true);
    reader.EnterElement(reader, true);
    std::vector<std::int64_t> seen;
    // The flag true continues after the current child, or at the first child when there is none
    // yet. The last search is not required to succeed, so running out of S elements ends the loop
    // without an error.
    while (reader.FindElement("S", true, false)) {
        std::int64_t value = 0;
        reader.ReadInt64(value);
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_FALSE(reader.HasContent());  // the current child is null at the end
    EXPECT_EQ(reader.GetErrorCount(), 0u);
    std::string text;
    // The failed search left no current child, so this read has nothing to work on and counts the
    // first error.
    EXPECT_FALSE(reader.ReadRawText(text));
    EXPECT_EQ(reader.GetErrorCount(), 1u);
}

TEST(XmlStringRead, FindElementCountsOnlyWhatTheCallerRequires) {
    struct Case {
        const char* name;
        bool required;
        bool found;
        std::uint32_t errors;
    };
    // Not finding a name is an error only if the caller required it, but an empty or null name is
    // an error in either case. "AB" against the element A guards against comparing only the
    // shorter name's length.
    const Case cases[] = {
        {"A", true, true, 0},    {"A", false, true, 0},    {"Missing", false, false, 0},
        {"Missing", true, false, 1}, {"a", false, false, 0},  // names are case-sensitive
        {"AB", false, false, 0}, {"", false, false, 1},    {nullptr, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        XmlString reader = Reader("<A/>");
        EXPECT_EQ(reader.FindElement(c.name, false, c.required), c.found);
        EXPECT_EQ(reader.GetErrorCount(), c.errors);
    }
    XmlString writer(true);
    // A writer has nothing to search, so the call counts an error even though the element was not
    // required.
    EXPECT_FALSE(writer.FindElement("A", false, false));
    EXPECT_EQ(writer.GetErrorCount(), 1u);
}

TEST(XmlStringRead, NextElementStepsThroughElementChildrenOnly) {
    XmlString reader = Reader("<?xml version=\"1.0\"?><R>t<A/><![CDATA[x]]><B>b</B> <C/></R>");
    reader.FindElement("R", false, true);
    reader.EnterElement(reader, true);
    std::string name;
    std::vector<std::string> names;
    // The first call passes false to start at the first child, later ones true to step on. Text,
    // CDATA and blanks between the elements are passed over, and the step past C clears the name
    // without counting an error.
    for (bool next = false; reader.NextElement(name, next); next = true)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(name, "");
    EXPECT_EQ(reader.GetErrorCount(), 0u);

    XmlString writer(true);
    name = "x";
    // On a writer the step fails with an error and still clears the name, so no caller goes on
    // with an old one.
    EXPECT_FALSE(writer.NextElement(name, false));
    EXPECT_EQ(name, "");
    EXPECT_EQ(writer.GetErrorCount(), 1u);
}

TEST(XmlStringRead, AttributesAreRawAndInDocumentOrder) {
    XmlString reader = ReaderOnT("<T a=\"x &amp; y\" b='say \"hi\"' c=\"&#65;\"/>");
    // Values come back as they stand in the markup: "&amp;" and "&#65;" are not decoded. As with
    // elements, the step past the last attribute clears both strings.
    std::string name, value;
    std::vector<std::pair<std::string, std::string>> seen;
    for (bool next = false; reader.NextAttribute(name, value, next); next = true)
        seen.emplace_back(name, value);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"a", "x &amp; y"}, {"b", "say \"hi\""}, {"c", "&#65;"}}));
    EXPECT_EQ(name, "");
    EXPECT_EQ(value, "");

    EXPECT_TRUE(reader.GetAttribute("b", value, true));
    EXPECT_EQ(value, "say \"hi\"");
    EXPECT_FALSE(reader.GetAttribute("missing", value, false));
    EXPECT_EQ(reader.GetErrorCount(), 0u);
    EXPECT_FALSE(reader.GetAttribute("missing", value, true));
    EXPECT_FALSE(reader.GetAttribute("", value, false));
    // Two errors: one for the required attribute that is missing, one for the empty name, which
    // counts although it was not required. The optional miss before them added nothing.
    EXPECT_EQ(reader.GetErrorCount(), 2u);

    XmlString writer(false);
    writer.OpenElement("W", false);
    EXPECT_TRUE(reader.CopyAttributesTo(writer));
    writer.CloseElement(false);
    // References are copied as they are, so "&amp;" does not become "&amp;amp;". The quotes in b
    // were allowed inside single quotes, but the writer puts values in double quotes and must turn
    // them into "&quot;".
    EXPECT_EQ(writer.GetText(), "<W a=\"x &amp; y\" b=\"say &quot;hi&quot;\" c=\"&#65;\" />");
}

TEST(XmlStringRead, OperationsOnTheCurrentChildFailWithoutOne) {
    // R is never searched for, so the reader has a document but no current child, which is the
    // state each call below must refuse.
    XmlString reader = Reader("<R/>");
    std::string text, name, value;
    std::int64_t number = 0;
    double real = 0;
    std::wstring wide;
    XmlString cursor = Reader("<Z/>");
    XmlString writer(false);
    writer.OpenElement("W", false);
    EXPECT_FALSE(reader.ReadRawText(text));
    EXPECT_FALSE(reader.ReadText(text));
    EXPECT_FALSE(reader.ReadInt64(number));
    EXPECT_FALSE(reader.ReadDouble(real));
    EXPECT_FALSE(reader.ReadWString(wide));
    EXPECT_FALSE(reader.NextAttribute(name, value, false));
    EXPECT_FALSE(reader.GetAttribute("a", value, false));
    EXPECT_FALSE(reader.CopyAttributesTo(writer));
    EXPECT_FALSE(reader.EnterElement(cursor, true));
    // One error for each of the nine calls above, GetAttribute included even though its attribute
    // was optional.
    EXPECT_EQ(reader.GetErrorCount(), 9u);
    // The failed EnterElement must not clear or replace its target; the cursor still finds Z in
    // its own document.
    EXPECT_TRUE(cursor.FindElement("Z", false, true));  // left as it was
    EXPECT_EQ(cursor.GetErrorCount(), 0u);
}

TEST(XmlStringRead, LinkedCursorsReportErrorsUpTheChain) {
    XmlString root = Reader("<R><A><B/></A></R>");
    root.FindElement("R", false, true);
    XmlString linked(false), unlinked(false), grandchild(false);
    // The second argument decides whether the new cursor reports its errors to the one it was
    // entered from; both cursors stand in the same element R.
    root.EnterElement(linked, true);
    root.EnterElement(unlinked, false);
    linked.FindElement("A", false, true);
    linked.EnterElement(grandchild, true);

    // A single failed search at the bottom adds one to each cursor on the way up: grandchild,
    // linked and root.
    grandchild.FindElement("Missing", false, true);
    EXPECT_EQ(grandchild.GetErrorCount(), 1u);
    EXPECT_EQ(linked.GetErrorCount(), 1u);
    EXPECT_EQ(root.GetErrorCount(), 1u);

    unlinked.FindElement("Missing", false, true);
    EXPECT_EQ(unlinked.GetErrorCount(), 1u);
    // The root still has only the error that came through the linked chain, since the unlinked
    // cursor keeps its count to itself.
    EXPECT_EQ(root.GetErrorCount(), 1u);
}

TEST(XmlStringRead, EnteringItselfStartsTheCountAgainAndKeepsItsParent) {
    XmlString root = Reader("<R><A><B/></A></R>");
    root.FindElement("R", false, true);
    XmlString cursor(false);
    root.EnterElement(cursor, true);
    cursor.FindElement("Missing", false, true);
    cursor.FindElement("A", false, true);
    EXPECT_EQ(cursor.GetErrorCount(), 1u);

    // A cursor that enters its own current child moves down in place. Its count goes back to 0,
    // but the error it had already passed to root stays there.
    EXPECT_TRUE(cursor.EnterElement(cursor, true));
    EXPECT_EQ(cursor.GetErrorCount(), 0u);
    EXPECT_TRUE(cursor.FindElement("B", false, true));
    cursor.FindElement("Missing", false, true);
    EXPECT_EQ(cursor.GetErrorCount(), 1u);
    // One error from before and one from after the cursor entered itself; the link to root has
    // survived the move.
    EXPECT_EQ(root.GetErrorCount(), 2u);
}

TEST(XmlStringRead, EnteringAnAncestorDoesNotMakeALoop) {
    XmlString outer = Reader("<R><R><R/></R></R>");
    outer.FindElement("R", false, true);
    XmlString inner(false);
    outer.EnterElement(inner, true);
    inner.FindElement("R", false, true);
    // Inner already reports to outer, so linking outer back to inner carelessly would send an
    // error round in a circle. The count of 1 below shows that the search returned and was counted
    // once.
    inner.EnterElement(outer, true);  // outer now stands below inner
    outer.FindElement("Missing", false, true);
    EXPECT_EQ(outer.GetErrorCount(), 1u);
}

TEST(XmlStringRead, GetElementGivesACursorOrAFreshWriter) {
    XmlString reader = Reader("<R><A>5</A></R>");
    reader.FindElement("R", false, true);
    XmlString element = reader.GetElement(true);
    std::int64_t value = 0;
    EXPECT_TRUE(element.FindElement("A", false, true));
    EXPECT_TRUE(element.ReadInt64(value));
    EXPECT_EQ(value, 5);
    // The element was taken with a link, so its error appears in the reader, which had made no
    // mistake of its own.
    element.FindElement("Missing", false, true);
    EXPECT_EQ(reader.GetErrorCount(), 1u);

    // The search fails without an error but leaves no current child, so the GetElement that
    // follows counts one and returns a new writer. That writer already holds the XML declaration
    // and can be used at once.
    reader.FindElement("Missing", false, false);
    XmlString fresh = reader.GetElement(true);
    EXPECT_EQ(reader.GetErrorCount(), 2u);
    EXPECT_EQ(fresh.GetText(), R"(<?xml version="1.0" encoding="utf-8"?>)");
    EXPECT_TRUE(fresh.OpenElement("W", true));
}

TEST(XmlStringRead, CopiesShareTheDocumentAndMovedFromObjectsAreInert) {
    XmlString original = Reader("<R><A>1</A></R>");
    original.FindElement("R", false, true);
    XmlString copy(original);
    XmlString moved(std::move(original));
    // Copy and moved object take over the position as well as the document: both can enter R
    // without searching for it again.
    for (XmlString* reader : {&copy, &moved}) {
        XmlString cursor(false);
        reader->EnterElement(cursor, false);
        std::int64_t value = 0;
        EXPECT_TRUE(cursor.FindElement("A", false, true));
        EXPECT_TRUE(cursor.ReadInt64(value));
        EXPECT_EQ(value, 1);
    }
    std::string text;
    // A moved-from reader has neither document nor text left. Calls on it must fail cleanly
    // instead of reaching into what the new object now owns.
    EXPECT_FALSE(original.FindElement("R", false, false));  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(original.ReadRawText(text));
    EXPECT_EQ(original.GetText(), "");
}

TEST(XmlStringRead, ParserAcceptsWhatItShouldAndSkipsTheRest) {
    // In the third text </B> closes A and </Q> closes R, because an end tag ends the innermost
    // open element whatever its name. The A inside the comment in the fourth is no element, which
    // the last search in the loop confirms.
    const char* texts[] = {
        "\xEF\xBB\xBF<R><A>1</A></R>",                          // byte-order mark
        "<!DOCTYPE R [<!ELEMENT R ANY>]><?pi x?><!-- c --><R><A>1</A></R>",
        "<R><A>1</B></Q>",                                       // end tags are not compared
        "<R>\n<!-- <A>2</A> --><A >1</A ></R>",
        "<R><?xml version='1.0'?><A\tq = 'x'>1</A></R>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        XmlString reader = XmlString::XmlStringFromText(text, true);
        std::int64_t value = 0;
        EXPECT_TRUE(reader.FindElement("R", false, true));
        reader.EnterElement(reader, true);
        EXPECT_TRUE(reader.FindElement("A", false, true));
        EXPECT_TRUE(reader.ReadInt64(value));
        EXPECT_EQ(value, 1);
        EXPECT_FALSE(reader.FindElement("A", true, false));
        EXPECT_EQ(reader.GetErrorCount(), 0u);
    }
}

TEST(XmlStringRead, MalformedTextCountsErrorsAndKeepsCompletedTopLevelNodes) {
    struct Case {
        const char* what;
        std::string text;
        bool rootFound;
        std::uint32_t errors;  // after a required search for the root
    };
    // A parse error counts one and a failed search for the root one more, hence 2 for most broken
    // texts. Empty text is no parse error, so only the search counts. In the cases with a complete
    // <R/> the root stays usable and the damage after it counts 1.
    const Case cases[] = {
        {"empty text", "", false, 1},
        {"root cut off", "<?xml version=\"1.0\"?>\n<R>\n\t<A>1</A>", false, 2},
        {"not XML", "garbage", false, 2},
        {"text after the root", "<R/>trailing", true, 1},
        {"a second root cut off", "<R/><S", true, 1},
        {"unquoted attribute", "<R a=1/>", false, 2},
        {"attribute without a value", "<R a/>", false, 2},
        {"unterminated comment", "<R/><!-- c", true, 1},
        {"unterminated CDATA", "<R><![CDATA[x</R>", false, 2},
        {"unterminated declaration", "<?xml version='1.0'", false, 2},
        {"end tag at the top", "</R>", false, 2},
        {"stray less-than", "<R>a < b</R>", false, 2},
        {"nesting far deeper than any record", [] {
             // 100,000 open elements must end in a counted failure like the other cases and not in
             // an exhausted stack.
             std::string text = "<R>";
             for (int i = 0; i < 100000; ++i)
                 text += "<a>";
             return text;
         }(), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlString reader = Reader(c.text);
        EXPECT_EQ(reader.FindElement("R", false, true), c.rootFound);
        EXPECT_EQ(reader.GetErrorCount(), c.errors);
    }
    // Null is counted when the reader is made, before any search.
    XmlString fromNull = XmlString::XmlStringFromText(nullptr, true);
    EXPECT_EQ(fromNull.GetErrorCount(), 1u);
}

TEST(XmlStringRead, ModerateNestingParses) {
    std::string text;
    // Whatever limit the parser sets on depth has to leave room for these 200 levels.
    for (int i = 0; i < 200; ++i)
        text += "<a>";
    for (int i = 0; i < 200; ++i)
        text += "</a>";
    XmlString reader = Reader(text);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(reader.FindElement("a", false, true));
        // Entering itself starts the count again, so the ASSERT_TRUE is what checks each level;
        // the count after the loop covers only the time since the last entry.
        reader.EnterElement(reader, true);
    }
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

TEST(XmlStringRead, ManySkippedNodesAreWalkedOnceEach) {
    // Each comment, instruction or CDATA section is searched to its end only:
    // 50,000 of them read in a moment, also under the sanitizers.
    for (const char* node : {"<!-- c -->", "<?pi x?>", "<![CDATA[x]]>", "<!x>"}) {
        SCOPED_TRACE(node);
        std::string text = "<R>";
        for (int i = 0; i < 50000; ++i)
            text += node;
        text += "<A>7</A></R>";
        XmlString reader = Reader(text);
        std::int64_t value = 0;
        // An assertion, because entering R and reading A make no sense if the long text did not
        // parse.
        ASSERT_TRUE(reader.FindElement("R", false, true));
        reader.EnterElement(reader, true);
        EXPECT_TRUE(reader.FindElement("A", false, true));
        EXPECT_TRUE(reader.ReadInt64(value));
        EXPECT_EQ(value, 7);
        EXPECT_EQ(reader.GetErrorCount(), 0u);
        // A cursor's markup is found by the same walk.
        XmlString writer(false);
        writer.OpenElement("W", true);
        // The reader stands inside R, so its markup includes all 50,000 skipped nodes, and finding
        // where it ends means passing over them once more.
        writer.AppendXml(reader, false);
        writer.CloseElement(false);
        EXPECT_EQ(writer.GetErrorCount(), 0u);
    }
}

TEST(XmlStringRead, ReaderOverTheCallersBufferParsesItInPlace) {
    // With the argument false the reader works on the caller's buffer without copying it, so this
    // string has to stay alive and unchanged as long as the reader is used.
    const std::string text = "<R><A>7</A></R>";
    XmlString reader = XmlString::XmlStringFromText(text.c_str(), false);
    // GetText returns only text the object holds itself, and here it holds none, although the
    // document can be read as usual.
    EXPECT_EQ(reader.GetText(), "");
    reader.FindElement("R", false, true);
    reader.EnterElement(reader, true);
    std::int64_t value = 0;
    EXPECT_TRUE(reader.FindElement("A", false, true));
    EXPECT_TRUE(reader.ReadInt64(value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

}  // namespace

}  // namespace xml_string_read_test
