// The writer's text is part of the trace-file format: every case pins the exact
// bytes, and the reader must accept them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "foundation/XmlString.h"
#include "tests/foundation/XmlTestSupport.h"

namespace xml_string_write_test {

using DM::XmlString;

namespace {

// A writer constructed with true starts with this text. It ends without a line feed, so the
// expected layouts begin with the "\n" of their first element.
const std::string kDeclaration = R"(<?xml version="1.0" encoding="utf-8"?>)";

// One layout: write fills a fresh writer, and expected is what must follow the declaration.
struct LayoutCase {
    const char* what;
    std::function<void(XmlString&)> write;
    std::string expected;  // after the declaration
};

TEST(XmlStringWrite, LayoutIsByteExactAndReadable) {
    const LayoutCase cases[] = {
        {"declaration only", [](XmlString&) {}, ""},
        {"element with one value element",
         [](XmlString& w) {
             // The true asks for a new line before the tag. The tabs after it follow the number of
             // elements already open: none before A, one before B.
             w.OpenElement("A", true);
             w.WriteInt64Element("B", 5);
             w.CloseElement(true);
         },
         "\n<A>\n\t<B>5</B>\n</A>"},
        {"empty element",
         [](XmlString& w) {
             w.OpenElement("A", true);
             // Nothing was written since OpenElement, so the start tag is still unfinished and
             // becomes the empty form. In that case true adds no line break before " />".
             w.CloseElement(true);
         },
         "\n<A />"},
        {"empty element after attributes",
         [](XmlString& w) {
             w.OpenElement("A", true);
             w.WriteAttribute("x", "1");
             w.WriteInt64Attribute("n", -3);
             w.CloseElement(true);
         },
         "\n<A x=\"1\" n=\"-3\" />"},
        {"nested empty elements",
         [](XmlString& w) {
             w.OpenElement("R", true);
             w.OpenElement("E1", true);
             w.CloseElement(true);
             w.OpenElement("E2", true);
             // E3 is content of E2, so E2 gets an end tag of its own even though E3 itself is
             // empty.
             w.OpenElement("E3", true);
             w.CloseElement(true);
             w.CloseElement(true);
             // An empty text never finishes the start tag, so the result is <E4 /> and not
             // <E4></E4>.
             w.WriteTextElement("E4", "");
             w.CloseElement(true);
         },
         "\n<R>\n\t<E1 />\n\t<E2>\n\t\t<E3 />\n\t</E2>\n\t<E4 />\n</R>"},
        {"escaped text",
         [](XmlString& w) {
             w.OpenElement("R", true);
             w.WriteTextElement("T", "a\tb&c<d>e\"f\rg'h");
             w.CloseElement(true);
         },
         "\n<R>\n\t<T>a&x9;b&amp;c&lt;d&gt;e\"f\rg'h</T>\n</R>"},
        {"attribute escapes only the double quote",
         [](XmlString& w) {
             w.OpenElement("R", true);
             w.WriteAttribute("q", "say \"hi\" & <go>\t");
             // With false the empty form comes out just as it does with true.
             w.CloseElement(false);
         },
         "\n<R q=\"say &quot;hi&quot; & <go>\t\" />"},
        {"text on new lines is indented",
         [](XmlString& w) {
             w.OpenElement("R", true);
             w.OpenElement("T", true);
             // With true the text starts on its own line, and the line feed inside it is followed
             // by the same indentation. R and T are open here, so both lines get two tabs.
             w.WriteText("one\ntwo", true);
             w.CloseElement(true);
             w.CloseElement(true);
         },
         "\n<R>\n\t<T>\n\t\tone\n\t\ttwo\n\t</T>\n</R>"},
        {"text without new lines keeps its line feeds bare",
         [](XmlString& w) {
             w.OpenElement("R", true);
             // The element's text stays on the line of its tags. Tabs added after the line feed
             // would become part of the value.
             w.WriteTextElement("T", "one\ntwo");
             w.CloseElement(true);
         },
         "\n<R>\n\t<T>one\ntwo</T>\n</R>"},
        {"numbers",
         [](XmlString& w) {
             w.OpenElement("R", true);
             // The magnitude of the smallest value does not fit into an int64, so it cannot be
             // formatted by negating it first.
             w.WriteInt64Element("Min", std::numeric_limits<std::int64_t>::min());
             w.WriteInt64Element("Max", std::numeric_limits<std::int64_t>::max());
             // Doubles are written with up to 17 significant digits, enough to restore the same
             // value. So 0.1 shows its rounding as 0.10000000000000001, while 2.5 stays short
             // because trailing zeros are dropped.
             w.WriteDoubleElement("Tenth", 0.1);
             w.WriteDoubleElement("Half", 2.5);
             w.WriteDoubleElement("Big", 1e300);
             // The sign of a negative zero must survive, although -0.0 compares equal to 0.0.
             w.WriteDoubleElement("NegZero", -0.0);
             w.CloseElement(true);
         },
         "\n<R>\n\t<Min>-9223372036854775808</Min>\n\t<Max>9223372036854775807</Max>"
         "\n\t<Tenth>0.10000000000000001</Tenth>\n\t<Half>2.5</Half>"
         "\n\t<Big>1.0000000000000001e+300</Big>\n\t<NegZero>-0</NegZero>\n</R>"},
        {"non-finite numbers as the Windows runtime spells them",
         [](XmlString& w) {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             w.OpenElement("R", true);
             w.WriteDoubleElement("Inf", std::numeric_limits<double>::infinity());
             w.WriteDoubleElement("NegInf", -std::numeric_limits<double>::infinity());
             w.WriteDoubleElement("NaN", nan);
             w.WriteDoubleElement("Indeterminate", -nan);  // what 0.0 / 0.0 gives
             w.CloseElement(true);
         },
         "\n<R>\n\t<Inf>inf</Inf>\n\t<NegInf>-inf</NegInf>\n\t<NaN>nan</NaN>"
         "\n\t<Indeterminate>-nan(ind)</Indeterminate>\n</R>"},
        {"value written on its own line",
         [](XmlString& w) {
             w.OpenElement("R", true);
             w.OpenElement("V", true);
             // WriteInt64Element would keep the number on the line of its tags; here true gives it
             // a line of its own, indented by the two open elements.
             w.WriteInt64Value(7, true);
             w.CloseElement(true);
             w.CloseElement(true);
         },
         "\n<R>\n\t<V>\n\t\t7\n\t</V>\n</R>"},
        {"wide text becomes UTF-8",
         [](XmlString& w) {
             w.OpenElement("R", true);
             // The three characters take two, three and four bytes in UTF-8. Where wchar_t has 16
             // bits, the last one is a surrogate pair that must be joined first. The final < shows
             // that wide text is escaped as well.
             w.WriteWTextElement("W", L"\u00e9\u20ac\U0001F600<");
             w.CloseElement(true);
         },
         "\n<R>\n\t<W>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80&lt;</W>\n</R>"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        XmlString writer(true);
        c.write(writer);
        EXPECT_EQ(writer.GetText(), kDeclaration + c.expected);
        // GetBuffer must show the same text as GetText, terminated by a zero.
        EXPECT_STREQ(writer.GetBuffer(), (kDeclaration + c.expected).c_str());
        EXPECT_EQ(writer.GetErrorCount(), 0u);
        // Reparse runs the reader over the text just written. A count that is still zero means
        // that the reader accepted it.
        writer.Reparse();
        EXPECT_EQ(writer.GetErrorCount(), 0u);
    }
}

TEST(XmlStringWrite, DeclarationIsThirtyEightCharactersWithoutLineEnd) {
    EXPECT_EQ(XmlString(true).GetText().size(), 38u);
    EXPECT_EQ(XmlString(false).GetText(), "");
    // Without a declaration and with false for the new line, the text begins directly with the
    // tag, which the nested-markup tests below rely on.
    XmlString bare(false);
    bare.OpenElement("A", false);
    bare.CloseElement(false);
    EXPECT_EQ(bare.GetText(), "<A />");
}

// One refused write. Calls that prepare the writer inside write are not checked one by one, but an
// error in them would show in the count.
struct FailureCase {
    const char* what;
    std::function<bool(XmlString&)> write;  // returns the result of the failing call
    std::string expected;                   // the text after the declaration
    std::uint32_t errors;
};

TEST(XmlStringWrite, FailedWritesCountAndLeaveTheTextAsFarAsWritten) {
    const FailureCase cases[] = {
        {"attribute after content",
         [](XmlString& w) {
             w.OpenElement("A", true);
             // Writing text finishes the start tag with ">", so there is no place left for an
             // attribute. The text stays "<A>x".
             w.WriteText("x", false);
             return w.WriteAttribute("b", "1");
         },
         "\n<A>x", 1},
        {"attribute name beginning with a digit",
         [](XmlString& w) {
             w.OpenElement("A", true);
             // The name is checked before anything is appended, so the start tag stays as it was,
             // without even a blank after the A.
             return w.WriteAttribute("9b", "1");
         },
         "\n<A", 1},
        {"null attribute value",
         [](XmlString& w) {
             w.OpenElement("A", true);
             return w.WriteAttribute("b", nullptr);
         },
         "\n<A", 1},
        {"element name beginning with a digit",
         [](XmlString& w) { return w.OpenElement("1abc", true); }, "", 1},
        {"element name with a blank", [](XmlString& w) { return w.OpenElement("a b", true); }, "", 1},
        {"empty element name", [](XmlString& w) { return w.OpenElement("", true); }, "", 1},
        {"null element name", [](XmlString& w) { return w.OpenElement(nullptr, true); }, "", 1},
        {"value element with a bad name leaves the open element open",
         [](XmlString& w) {
             w.OpenElement("A", true);
             // The bad name is found before the start tag of A is finished. No ">" appears, and A
             // can still take attributes.
             return w.WriteInt64Element("-x", 1);
         },
         "\n<A", 1},
        {"closing with nothing open", [](XmlString& w) { return w.CloseElement(true); }, "", 1},
        {"null text is refused without an error",
         [](XmlString& w) {
             w.OpenElement("A", true);
             // A null text returns false but is not counted as an error, and it leaves the start
             // tag unfinished.
             return w.WriteText(nullptr, true);
         },
         "\n<A", 0},
        {"null text element is still closed",
         [](XmlString& w) { return w.WriteTextElement("A", nullptr); }, "\n<A />", 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        XmlString writer(true);
        // Two cases return false with a count of zero: null text, and a null text element, which
        // still leaves "<A />" behind. The return value and the error count are therefore checked
        // separately.
        EXPECT_FALSE(c.write(writer));
        EXPECT_EQ(writer.GetText(), kDeclaration + c.expected);
        EXPECT_EQ(writer.GetErrorCount(), c.errors);
    }
}

TEST(XmlStringWrite, EmptyTextLeavesTheStartTagOpen) {
    XmlString writer(false);
    writer.OpenElement("A", false);
    // Empty text succeeds but must not finish the start tag, even when a new line is asked for.
    // Otherwise the attribute that follows would be refused.
    EXPECT_TRUE(writer.WriteText("", true));
    EXPECT_TRUE(writer.WriteAttribute("b", "1"));
    writer.CloseElement(true);
    EXPECT_EQ(writer.GetText(), "<A b=\"1\" />");
}

TEST(XmlStringWrite, ReaderRefusesEveryWrite) {
    XmlString reader = XmlString::XmlStringFromText("<A/>", true);
    // The reader stands on an element, so the refusals below come from its being a reader and not
    // from a missing position.
    reader.FindElement("A", false, true);
    EXPECT_FALSE(reader.FinishStartTag(true));
    EXPECT_FALSE(reader.OpenElement("B", true));
    EXPECT_FALSE(reader.WriteInt64Value(1, false));
    EXPECT_FALSE(reader.CloseElement(false));
    // Each of the four refused calls counts once, and the text being read stays untouched.
    EXPECT_EQ(reader.GetErrorCount(), 4u);
    EXPECT_EQ(reader.GetText(), "<A/>");
}

TEST(XmlStringWrite, AttributeValuesWithoutDoubleQuotesSurviveExactly) {
    // The reader hands attribute values back without decoding them: "a &amp; b" comes back with
    // its entity. A double quote is written as &quot; and so would not come back as the same text,
    // which is why no value here holds one.
    const char* values[] = {"plain", "a &amp; b", "<tag>", "tab\there", "single ' quote", ""};
    for (const char* value : values) {
        XmlString writer(true);
        writer.OpenElement("A", true);
        writer.WriteAttribute("v", value);
        writer.CloseElement(true);
        writer.Reparse();
        std::string read;
        // GetAttribute reads from the current element, so the test cannot go on without having
        // found A.
        ASSERT_TRUE(writer.FindElement("A", false, true));
        EXPECT_TRUE(writer.GetAttribute("v", read, true));
        EXPECT_EQ(read, value);
        EXPECT_EQ(writer.GetErrorCount(), 0u);
    }
}

// A writer whose text another object parsed keeps writing into a copy of its
// own, so the other object's tree stays valid.
TEST(XmlStringWrite, WritingAfterACopyWasReparsedLeavesTheCopyIntact) {
    XmlString writer(true);
    writer.OpenElement("A", true);
    writer.WriteInt64Element("B", 1);
    writer.CloseElement(true);
    XmlString snapshot(writer);
    snapshot.Reparse();  // parses the text it shares with writer
    for (int i = 0; i < 1000; ++i)
        writer.WriteInt64Element("C", i);  // grows and moves the writer's text

    std::int64_t value = 0;
    // The snapshot must not see the elements that were written after it was taken.
    EXPECT_FALSE(snapshot.FindElement("C", false, false));
    // The snapshot is moved into the reader and is not used after this line.
    XmlString reader = OnChild(std::move(snapshot), "A", "B");
    EXPECT_TRUE(reader.ReadInt64(value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

// --- Appending ---------------------------------------------------------------

XmlString ReaderOnElement(const std::string& text, const char* path) {
    XmlString reader = XmlString::XmlStringFromText(text.c_str(), true);
    // The path is a row of zero-terminated names that ends with an empty one. In "X\0E\0" the
    // literal's own terminator is that empty name, so the written \0 after the last name is
    // required: without it the loop would run past the end. An empty path leaves the reader at the
    // start of the document.
    for (const char* name = path; *name; name += std::strlen(name) + 1) {
        reader.FindElement(name, false, true);
        // The reader is its own target, so it moves down in place. The last element is entered
        // too, which leaves the reader inside it with no current child.
        reader.EnterElement(reader, true);
    }
    return reader;
}

std::string AppendInsideTwoElements(const XmlString& other) {
    XmlString writer(false);
    writer.OpenElement("R", false);
    writer.OpenElement("S", true);
    // Two elements are open at this point, so appended content starts on a new line with two tabs.
    writer.AppendXml(other, true);
    writer.CloseElement(true);
    writer.CloseElement(true);
    return writer.GetText();
}

TEST(XmlStringWrite, AppendingAnElementCopiesItsChildrenReindented) {
    XmlString source(true);
    source.OpenElement("Root", true);
    source.OpenElement("E", true);
    source.WriteInt64Element("A", 1);
    source.WriteTextElement("B", "two");
    source.CloseElement(true);
    source.CloseElement(true);

    // The cursor stands inside E, so only the children A and B are copied and the tags of Root and
    // E are not.
    const XmlString cursor = ReaderOnElement(source.GetText(), "Root\0E\0");
    EXPECT_EQ(AppendInsideTwoElements(cursor), "<R>\n\t<S>\n\t\t<A>1</A>\n\t\t<B>two</B>\n\t</S>\n</R>");
}

TEST(XmlStringWrite, AppendCopiesWhatTheSourceHolds) {
    struct Case {
        const char* what;
        std::string text;
        const char* path;  // elements to enter, each zero-terminated
        std::string expected;
    };
    // X, Y and Z have zero, one and two tabs here. After appending, each line has the two tabs of
    // the place it is copied to: the source's indentation is replaced, not added to.
    const std::string nested = kDeclaration + "\n<X>\n\t<Y a=\"1\">\n\t\t<Z />\n\t</Y>\n</X>";
    // White space before the first child is dropped. A comment after the last child node is left
    // out, while one inside a child is copied along with it.
    const Case cases[] = {
        {"a whole document without its declaration", nested, "",
         "<R>\n\t<S>\n\t\t<X>\n\t\t<Y a=\"1\">\n\t\t<Z />\n\t\t</Y>\n\t\t</X>\n\t</S>\n</R>"},
        // The new line that AppendXml starts stays, even with nothing to copy.
        {"an element in empty-element form", "<X><E a='1'/></X>", "X\0E\0", "<R>\n\t<S>\n\t\t\n\t</S>\n</R>"},
        {"an element with white space only", "<X><E>\n\t</E></X>", "X\0E\0",
         "<R>\n\t<S>\n\t\t\n\t</S>\n</R>"},
        {"up to the last child node, not beyond",
         "<X><E>\n<A/><![CDATA[c]]>tail <!-- note --> </E></X>", "X\0E\0",
         "<R>\n\t<S>\n\t\t<A/><![CDATA[c]]>tail \n\t</S>\n</R>"},
        {"children whose markup holds > and end tags",
         "<X><E><A q='a>b'><B>1</B><!-- </E> --></A ></E></X>", "X\0E\0",
         "<R>\n\t<S>\n\t\t<A q='a>b'><B>1</B><!-- </E> --></A >\n\t</S>\n</R>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AppendInsideTwoElements(ReaderOnElement(c.text, c.path)), c.expected);
    }
}

TEST(XmlStringWrite, AppendingAWriterCopiesItsTextWithoutTheDeclaration) {
    XmlString part(true);
    // Two elements at top level are not a complete document, yet a writer holding them can be
    // appended. The line feed before A is not doubled by the one that AppendXml starts with.
    part.WriteInt64Element("A", 1);
    part.WriteInt64Element("B", 2);
    EXPECT_EQ(AppendInsideTwoElements(part), "<R>\n\t<S>\n\t\t<A>1</A>\n\t\t<B>2</B>\n\t</S>\n</R>");
}

TEST(XmlStringWrite, AChildsMarkupIsCopiedWholeAndUnchanged) {
    struct Case {
        const char* what;
        std::string text;
        std::string markup;  // of the first child of X
    };
    const Case cases[] = {
        {"nested, with its own indentation", "<X>\n\t<E a=\"1\">\n\t\t<A>1</A>\n\t\t<B>\n\t\t\t<C />\n\t\t</B>\n\t</E>\n</X>",
         "<E a=\"1\">\n\t\t<A>1</A>\n\t\t<B>\n\t\t\t<C />\n\t\t</B>\n\t</E>"},
        {"empty-element form", "<X><E a='>'/><F/></X>", "<E a='>'/>"},
        {"markup that looks like an end tag", "<X><E><!-- </E> --><![CDATA[</E>]]>&amp;</E ><F/></X>",
         "<E><!-- </E> --><![CDATA[</E>]]>&amp;</E >"},
        {"the same name nested", "<X><E><E>1</E></E></X>", "<E><E>1</E></E>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlString reader = ReaderOnElement(c.text, "X\0");
        std::string name;
        // The reader is inside X, so this makes the first child the current one, which
        // GetChildMarkup depends on.
        ASSERT_TRUE(reader.NextElement(name, false));
        EXPECT_EQ(reader.GetChildMarkup(), c.markup);

        XmlString writer(false);
        writer.OpenElement("R", false);
        // Reading the markup does not move the reader, so a second call gives the same text. Only
        // the first line is placed by the writer; the lines inside keep their indentation, unlike
        // with AppendXml.
        EXPECT_TRUE(writer.AppendChildMarkup(reader.GetChildMarkup(), true));
        writer.CloseElement(true);
        EXPECT_EQ(writer.GetText(), "<R>\n\t" + c.markup + "\n</R>");
        EXPECT_EQ(writer.GetErrorCount(), 0u);
    }
    // X has no child and NextElement was not called, so there is no markup to return.
    XmlString reader = ReaderOnElement("<X />", "X\0");
    EXPECT_EQ(reader.GetChildMarkup(), "") << "no current child";
}

TEST(XmlStringWrite, AppendingMarkupTakesOnlyOneWholeElement) {
    // Refused in turn are nothing at all, bare text, an element without an end, two elements, a
    // blank after the element, and a comment.
    for (const std::string markup : {"", "text", "<A>", "<A></A><B/>", "<A/> ", "<!-- c -->"}) {
        SCOPED_TRACE(markup);
        XmlString writer(false);
        writer.OpenElement("R", false);
        EXPECT_FALSE(writer.AppendChildMarkup(markup, true));
        writer.CloseElement(true);
        // The refusal comes before the start tag of R is finished, so R still closes in the empty
        // form.
        EXPECT_EQ(writer.GetText(), "<R />");
        EXPECT_EQ(writer.GetErrorCount(), 1u);
    }
}

}  // namespace

}  // namespace xml_string_write_test
