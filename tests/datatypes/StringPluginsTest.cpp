// The character and string data types: their texts from every kind of sample,
// display values, compare functions, properties and settings.
#include "datatypes/StringPlugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CIntProperty.h"
#include "datatypes/IOrvalenDocument.h"
#include "datatypes/PluginContext.h"
#include "foundation/XmlString.h"
#include "tests/datatypes/IndexDocument.h"
#include "tests/datatypes/StringBlock.h"

namespace string_plugins_test {

namespace {

using namespace plugins;
using string_test::VaryingBlock;
using datatype_test::IndexDocument;

// A context as a document makes it, over view settings of the test's own.
struct Context {
    // The settings are filled in before the context is pointed at them, so a plug-in made from it
    // sees the wanted flags from the start.
    explicit Context(std::uint8_t autoFormat = AutoFormatFlags::GetDefault(), bool compact = false) {
        settings.autoFormat = AutoFormatFlags(autoFormat);
        settings.compactGraphView = compact;
        context.UseViewSettings(settings);
    }
    // Declared before the context, so it is destroyed after it and exists for the context's whole
    // life.
    DataTypeViewSettings settings;
    PluginContext context;
};

// Copies by length and not up to a terminator, so a zero character inside the text survives; the
// ANSI case of STR8 depends on it.
std::wstring Text(const CString& text) { return std::wstring(text.GetString(), text.GetLength()); }

// The text of sample 0 of a one-sample block, as the graph (control
// characters shown) or the table asks for it.
std::wstring VaryingText(CSignalTypePlugin& plugin, const std::string& sample, bool graph = true) {
    // FormatValue finds a varying-length sample through the block's sizes and offsets, so both are
    // passed along with the bytes. The block must outlive the call, which returns a text of its
    // own.
    const VaryingBlock block({sample});
    return Text(plugin.FormatValue(block.bytes.get(), 0, graph, true, &block.sizes, &block.offsets));
}

TEST(StringPlugins, CharacterTexts) {
    Context context;
    CCharPlugin plugin(&context.context);
    struct Case {
        std::uint8_t byte;
        bool showCharacters;
        bool escape;
        std::wstring text;
    };
    // With characters shown, a printable ASCII byte stands for itself, and others, the space
    // included, become two hex digits in brackets. With the option off even 0x41 turns into (41).
    // The escape flag decides whether this applies at all.
    const Case cases[] = {
        {0x41, true, true, L"A"},      {0x20, true, true, L"(20)"},  {0x0A, true, true, L"(0A)"},
        {0xE4, true, true, L"(E4)"},   {0x7F, true, true, L"(7F)"},  {0x00, true, true, L"(00)"},
        {0x41, false, true, L"(41)"},  {0x7E, false, true, L"(7E)"},
        // unescaped: the byte through the ANSI code page, 0 as nothing
        {0xE4, true, false, L"\u00E4"}, {0x80, true, false, L"\u20AC"}, {0x00, true, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        // One plug-in serves all rows, so the option is set anew for each and no row depends on
        // the one before.
        plugin.GetOptionProperty()->SetValue(c.showCharacters);
        EXPECT_EQ(Text(plugin.FormatValue(&c.byte, 0, true, c.escape, nullptr, nullptr)), c.text);
    }
}

TEST(StringPlugins, WideCharacterTexts) {
    Context context;
    CWcharPlugin plugin(&context.context);
    struct Case {
        char16_t unit;
        bool showCharacters;
        bool escape;
        std::wstring text;
    };
    // Escapes have four digits here, and 0x00E4 counts as printable, unlike the same value as a
    // CHAR. Blanks such as 0x3000, control characters and lone surrogates are escaped. Without
    // escaping, a lone surrogate becomes U+FFFD and a zero gives an empty text.
    const Case cases[] = {
        {0x00E4, true, true, L"\u00E4"}, {0x20AC, true, true, L"\u20AC"}, {0x0009, true, true, L"(0009)"},
        {0x0020, true, true, L"(0020)"}, {0x3000, true, true, L"(3000)"}, {0x0085, true, true, L"(0085)"},
        {0xD800, true, true, L"(D800)"}, {0xFFFF, true, true, L"(FFFF)"}, {0x0041, false, true, L"(0041)"},
        {0xDC00, true, false, L"\uFFFD"}, {0x0000, true, false, L""},
    };
    // The samples lie two bytes apart whatever wchar_t is here.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.unit));
        plugin.GetOptionProperty()->SetValue(c.showCharacters);
        // The unit under test is sample 1, at byte 2. A step of four bytes, the size of wchar_t on
        // some platforms, would read past this block.
        const char16_t block[2] = {0x0041, c.unit};
        EXPECT_EQ(Text(plugin.FormatValue(block, 1, true, c.escape, nullptr, nullptr)), c.text);
    }
}

TEST(StringPlugins, VaryingLengthTexts) {
    Context context;
    CStr8Plugin str8(&context.context);
    CStr16Plugin str16(&context.context);
    CStr32Plugin str32(&context.context);
    CUrlPlugin url(&context.context);
    // Takes the units as raw bytes in the machine's own order. The length is given explicitly,
    // because the many zero bytes would otherwise end the string.
    const auto utf16 = [](std::u16string units) {
        return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    };
    const auto utf32 = [](std::u32string units) {
        return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 4);
    };
    // The option is null for types that have none, STR16 and STR32.
    struct Case {
        const char* what;
        CSignalTypePlugin* plugin;
        CBooleanProperty* option;
        bool optionValue;
        std::string sample;
        std::wstring text;
    };
    // Samples with a zero byte carry an explicit length, since the literal alone would end there.
    // The same five bytes give two characters as UTF-8, where C3 A4 is one letter and the zero
    // ends the text, but five as ANSI. "\xFF" "a" is split because the hex escape would otherwise
    // swallow the a as another digit.
    const Case cases[] = {
        {"STR8 UTF-8 stops at a zero byte", &str8, str8.GetOptionProperty(), true, std::string("a\xC3\xA4\0b", 5),
         L"a\u00E4"},
        {"STR8 ANSI takes every byte", &str8, str8.GetOptionProperty(), false, std::string("a\xC3\xA4\0b", 5),
         std::wstring(L"a\u00C3\u00A4\0b", 5)},
        {"STR8 invalid UTF-8", &str8, str8.GetOptionProperty(), true, "\xFF" "a", L"\uFFFDa"},
        {"STR8 empty", &str8, str8.GetOptionProperty(), false, "", L""},
        {"STR16 pair joined", &str16, nullptr, false, utf16(u"x\U0001F600"), L"x\U0001F600"},
        {"STR16 lone high surrogate", &str16, nullptr, false, utf16({0xD800, u'a'}), L"\uFFFDa"},
        {"STR16 lone low surrogate at the end", &str16, nullptr, false, utf16({u'a', 0xDC00}), L"a\uFFFD"},
        {"STR16 odd last byte ignored", &str16, nullptr, false, utf16(u"ab") + "c", L"ab"},
        {"STR32 code points", &str32, nullptr, false, utf32(U"a\U0001F600"), L"a\U0001F600"},
        {"STR32 surrogate and beyond U+10FFFF", &str32, nullptr, false, utf32({0xD800, 0x110000, U'b'}),
         L"\uFFFD\uFFFDb"},
        {"STR32 ends at a zero unit", &str32, nullptr, false, utf32({U'a', 0, U'b'}), L"a"},
        {"STR32 of 6 bytes: the incomplete unit is ignored", &str32, nullptr, false, utf32(U"a") + "bc", L"a"},
        {"URL label", &url, url.GetOptionProperty(), false, "a|b", L"b"},
        {"URL address", &url, url.GetOptionProperty(), true, "a|b", L"a"},
        {"URL without label", &url, url.GetOptionProperty(), false, "a|", L"a"},
        {"URL without pipe", &url, url.GetOptionProperty(), false, "a", L"a"},
        {"URL stops at a zero byte", &url, url.GetOptionProperty(), false, std::string("a|b\0c", 5), L"b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plug-ins are shared between rows, so each row with an option sets it before asking
        // for the text.
        if (c.option)
            c.option->SetValue(c.optionValue);
        EXPECT_EQ(VaryingText(*c.plugin, c.sample), c.text);
    }
}

// The last sample of a block ends exactly at the block's end, unterminated:
// ASan reports any byte read past it.
TEST(StringPlugins, TheLastSampleOfABlockIsReadWithinItsSize) {
    Context context;
    CStr8Plugin str8(&context.context);
    CUrlPlugin url(&context.context);
    CStr32Plugin str32(&context.context);
    // Sample 1 is the one that touches the end of the heap buffer; asking for sample 0 would not
    // show an overrun.
    const VaryingBlock block({"first", "abc"});
    EXPECT_EQ(Text(str8.FormatValue(block.bytes.get(), 1, true, true, &block.sizes, &block.offsets)), L"abc");
    EXPECT_EQ(Text(url.FormatValue(block.bytes.get(), 1, true, true, &block.sizes, &block.offsets)), L"abc");
    // Six bytes hold one whole unit, 0x41, and half of a second. Reading that second unit as four
    // bytes would run two bytes past the buffer.
    const VaryingBlock wide({std::string("\x41\0\0\0\x42\0", 6)});
    EXPECT_EQ(Text(str32.FormatValue(wide.bytes.get(), 0, true, true, &wide.sizes, &wide.offsets)), L"A");
    // Without the block's layout there is no text.
    EXPECT_EQ(Text(str8.FormatValue(block.bytes.get(), 0, true, true, nullptr, nullptr)), L"");
    // The block has samples 0 and 1, so index 2 must give an empty text and not look beyond the
    // size list.
    EXPECT_EQ(Text(str8.FormatValue(block.bytes.get(), 2, true, true, &block.sizes, &block.offsets)), L"");
}

TEST(StringPlugins, TabsAndLineFeedsShowAsArrowsInTheGraphOnly) {
    Context context;
    CStr8Plugin str8(&context.context);
    CStr16Plugin str16(&context.context);
    EXPECT_EQ(VaryingText(str8, "a\tb\nc", true), L"a\u2192b\u21B2c");
    // The table gets the characters unchanged; only the graph replaces them by arrows.
    EXPECT_EQ(VaryingText(str8, "a\tb\nc", false), L"a\tb\nc");
    const std::u16string units = u"\t\n";
    // Two units of two bytes each make the length 4.
    const std::string bytes(reinterpret_cast<const char*>(units.data()), 4);
    EXPECT_EQ(VaryingText(str16, bytes, true), L"\u2192\u21B2");
}

TEST(StringPlugins, DisplayValuesEventsAndCompareFunctions) {
    Context context;
    CCharPlugin character(&context.context);
    CWcharPlugin wide(&context.context);
    CStr8Plugin str8(&context.context);
    // 0xFF must display as 255 and not as -1, although the comparison further down treats the same
    // type as signed.
    const std::uint8_t bytes[] = {0xFF, 0x41};
    EXPECT_EQ(character.GetDisplayValue(bytes, 0), 255.0);
    EXPECT_EQ(character.GetDisplayValue(bytes, 1), 65.0);
    const char16_t units[] = {0xFFFF, 0x8000};
    EXPECT_EQ(wide.GetDisplayValue(units, 0), 65535.0);
    EXPECT_EQ(wide.GetDisplayValue(units, 1), 32768.0);
    // A text has no number to display, and NaN says so.
    EXPECT_TRUE(std::isnan(str8.GetDisplayValue(bytes, 0)));
    // GetValue stays NaN even though GetDisplayValue gives a number: a character can be shown as a
    // number but does not count as numeric.
    EXPECT_TRUE(std::isnan(character.GetValue(bytes, 0)));
    EXPECT_FALSE(character.IsNumeric());

    // CHAR compares its byte as a signed byte, WCHAR its unit as a WORD; the
    // texts have none.
    constexpr unsigned kLess = static_cast<unsigned>(CompareOperator::Less);
    const auto charLess = reinterpret_cast<DoubleCompareFunction<CharSample>>(character.GetCompareFunction(kLess, 2));
    ASSERT_NE(charLess, nullptr);
    // As a signed byte this is less than 0; read as 255 it would not be, so the result shows which
    // comparison is used.
    const CharSample minusOne = -1;
    EXPECT_TRUE(charLess(&minusOne, 0, 0.0));
    const auto wideLess = reinterpret_cast<DoubleCompareFunction<std::uint16_t>>(wide.GetCompareFunction(kLess, 2));
    ASSERT_NE(wideLess, nullptr);
    // The opposite check: as a WORD this is 32768 and not less than 0, while a signed reading
    // would give -32768 and true.
    const std::uint16_t high = 0x8000;
    EXPECT_FALSE(wideLess(&high, 0, 0.0));
    EXPECT_EQ(str8.GetCompareFunction(kLess, 2), nullptr);

    // The arguments are three pairs of value and time. With 65, 65, 66 the first two values are
    // equal, so there is no event; with 65, 66, 66 the change falls on the second pair, at 20.
    // Texts pass NaN, which cannot show a change, and the second time counts as an event anyway.
    // 25 differs from the earlier 20, so a stale result would show.
    std::int64_t when = 0;
    EXPECT_FALSE(character.GetEventTime(65.0, 10, 65.0, 20, 66.0, 30, &when));
    EXPECT_TRUE(character.GetEventTime(65.0, 10, 66.0, 20, 66.0, 30, &when));
    EXPECT_EQ(when, 20);
    const double nan = std::nan("");
    EXPECT_TRUE(str8.GetEventTime(nan, 10, nan, 25, nan, 30, &when));
    EXPECT_EQ(when, 25);
}

TEST(StringPlugins, PropertiesFollowTheViewSettings) {
    struct Case {
        std::uint8_t flags;
        bool compact;
        LONGLONG height;
        bool autoFormat;
        bool autoFormatReadOnly;
        bool fillReadOnly;
    };
    // The compact view lowers the height from 32 to 20. The fill colour is locked only while
    // automatic formatting is on and includes colours. With the flags at 0 the Autoformat property
    // itself is off and locked, and the fill colour is free again.
    const Case cases[] = {
        {AutoFormatFlags::GetDefault(), false, 32, true, false, true},
        {AutoFormatFlags::GetDefault(), true, 20, true, false, true},
        {AutoFormatFlags::kEnabled, false, 32, true, false, false},  // no colours
        {0, false, 32, false, true, false},                          // the command is off
    };
    for (const Case& c : cases) {
        // Joins both inputs in one number for the failure message: the last digit is the compact
        // flag, the digits before it are the flags.
        SCOPED_TRACE(static_cast<int>(c.flags) * 10 + c.compact);
        Context context(c.flags, c.compact);
        CUrlPlugin plugin(&context.context);
        // Brings the properties in line with the view settings, so it has to run before they are
        // read.
        plugin.UpdateProperties();
        EXPECT_EQ(plugin.GetHeightProperty()->GetValue(), c.height);
        EXPECT_EQ(plugin.GetAutoFormatProperty()->GetValue(), c.autoFormat);
        EXPECT_EQ(plugin.GetAutoFormatProperty()->IsReadOnly(), c.autoFormatReadOnly);
        EXPECT_EQ(plugin.GetFillColorProperty()->IsReadOnly(), c.fillReadOnly);
        EXPECT_EQ(plugin.GetFillColorProperty()->GetColor(), RGB(0xF0, 0xF0, 0xF0));
        // The limits stay the same in either view; the heights 32 and 20 both lie within them.
        EXPECT_EQ(plugin.GetMinHeight(), 20);
        EXPECT_EQ(plugin.GetMaxHeight(), 50);
    }
}

TEST(StringPlugins, AutomaticFormatLightensThePaletteColourForTheBoxes) {
    Context context;
    CStr16Plugin plugin(&context.context);
    IndexDocument document;
    int index = -1;
    // The index is passed by address: it goes in as -1 and comes back as the palette entry that
    // was used.
    plugin.ApplyAutoFormat(&index, &document);
    EXPECT_EQ(index, 65);
    const COLORREF palette = AutoFormatFlags::GetColor(65).ToColorRef();
    const COLORREF fill = plugin.GetFillColorProperty()->GetColor();
    // Half of the channel plus 127 maps 0 to 255 onto 127 to 254, so the box is always light: a
    // channel of 200 becomes 227. The integer division drops the remainder.
    EXPECT_EQ(GetRValue(fill), 127 + GetRValue(palette) / 2);
    EXPECT_EQ(GetGValue(fill), 127 + GetGValue(palette) / 2);
    EXPECT_EQ(GetBValue(fill), 127 + GetBValue(palette) / 2);

    plugin.GetFillColorProperty()->SetColor(RGB(1, 2, 3));
    // With the property off, the call must change neither the index nor the colour the user chose.
    // The index is reset to -1 below so that a leftover 65 cannot hide a change.
    plugin.GetAutoFormatProperty()->SetValue(false);
    index = -1;
    plugin.ApplyAutoFormat(&index, &document);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(plugin.GetFillColorProperty()->GetColor(), RGB(1, 2, 3));
}

// Wraps the children in a Plugin element and steps into it, because LoadSettings expects a reader
// that already stands inside the plug-in's element.
DM::XmlString SettingsReader(const std::string& children) {
    DM::XmlString reader = DM::XmlString::XmlStringFromText(("<Plugin>" + children + "</Plugin>").c_str(), true);
    reader.FindElement("Plugin", false, true);
    reader.EnterElement(reader, true);
    return reader;
}

// The counterpart of SettingsReader: the caller opens and closes the Plugin element, and
// SaveSettings writes only the children. The text between the two tags is returned.
std::string Saved(CSignalTypePlugin& plugin) {
    DM::XmlString writer(false);
    writer.OpenElement("Plugin", true);
    plugin.SaveSettings(writer);
    writer.CloseElement(true);
    const std::string text = writer.GetText();
    // 8 is the length of "<Plugin>", so the cut starts right after the tag.
    const auto open = text.find("<Plugin>") + 8;
    return text.substr(open, text.rfind("</Plugin>") - open);
}

// Drops the white space, so the comparisons do not depend on how the writer indents. It would also
// strip blanks inside a value, but the values saved here are numbers.
std::string Compact(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; });
    return text;
}

TEST(StringPlugins, SettingsKeepEachTypesOption) {
    Context context;
    CCharPlugin character(&context.context);
    character.GetOptionProperty()->SetValue(false);
    character.GetFillColorProperty()->SetColor(RGB(1, 2, 3));
    character.GetHeightProperty()->SetValue(40);
    // The colour is saved as a decimal COLORREF with red in the lowest byte: 1 + 2 * 256 + 3 *
    // 65536 = 197121. The default F0F0F0 appears below as 15790320.
    EXPECT_EQ(Compact(Saved(character)),
              "<AutoFormat>1</AutoFormat><Color>197121</Color><Height>40</Height><Chars>0</Chars>");
    CUrlPlugin url(&context.context);
    EXPECT_EQ(Compact(Saved(url)), "<AutoFormat>1</AutoFormat><Color>15790320</Color><Height>32</Height>"
                                   "<ShowURL>0</ShowURL>");
    // UTF-8 is the plug-in's only while it lives.
    CStr8Plugin str8(&context.context);
    // Changed from its default on purpose: even then no element for the option may appear.
    str8.GetOptionProperty()->SetValue(false);
    EXPECT_EQ(Compact(Saved(str8)), "<AutoFormat>1</AutoFormat><Color>15790320</Color><Height>32</Height>");

    struct Case {
        std::string children;
        bool autoFormat;
        COLORREF color;
        LONGLONG height;
        bool option;
    };
    // A missing AutoFormat element loads as off, while a missing Color keeps the default. Heights
    // are brought into the range 20 to 50, so 10 becomes 20 and 80 becomes 50.
    const Case cases[] = {
        {"<AutoFormat>0</AutoFormat><Color>197121</Color><Height>40</Height><Chars>0</Chars>", false, RGB(1, 2, 3),
         40, false},
        {"<Height>10</Height>", false, RGB(0xF0, 0xF0, 0xF0), 20, true},
        {"<AutoFormat>1</AutoFormat><Height>80</Height><Chars>1</Chars>", true, RGB(0xF0, 0xF0, 0xF0), 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        CCharPlugin loaded(&context.context);
        // Starts from the opposite value, so the check below passes only if loading really set the
        // option.
        loaded.GetOptionProperty()->SetValue(!c.option);
        DM::XmlString reader = SettingsReader(c.children);
        loaded.LoadSettings(reader);
        EXPECT_EQ(loaded.GetAutoFormatProperty()->GetValue(), c.autoFormat);
        EXPECT_EQ(loaded.GetFillColorProperty()->GetColor(), c.color);
        EXPECT_EQ(loaded.GetHeightProperty()->GetValue(), c.height);
        // Without a Chars element the settings say nothing about the option, so it is not checked.
        if (c.children.find("Chars") != std::string::npos)
            EXPECT_EQ(loaded.GetOptionProperty()->GetValue(), c.option);
    }
}

TEST(StringPlugins, EachTypeHasItsOwnDisplayGroup) {
    Context context;
    struct Case {
        std::unique_ptr<CTextRowPlugin> plugin;
        std::vector<std::wstring> names;
    };
    // The first three properties are common to all the types; the type's own option comes last,
    // and STR16 and STR32 have none.
    Case cases[] = {
        {std::make_unique<CCharPlugin>(&context.context), {L"Autoformat", L"Fill Color", L"Height", L"Show Characters"}},
        {std::make_unique<CWcharPlugin>(&context.context), {L"Autoformat", L"Fill Color", L"Height", L"Show Characters"}},
        {std::make_unique<CStr8Plugin>(&context.context), {L"Autoformat", L"Fill Color", L"Height", L"UTF-8"}},
        {std::make_unique<CStr16Plugin>(&context.context), {L"Autoformat", L"Fill Color", L"Height"}},
        {std::make_unique<CStr32Plugin>(&context.context), {L"Autoformat", L"Fill Color", L"Height"}},
        {std::make_unique<CUrlPlugin>(&context.context), {L"Autoformat", L"Fill Color", L"Height", L"Show URL"}},
    };
    for (Case& c : cases) {
        CPropertyTree* tree = c.plugin->GetPropertyTree();
        // GetNextGroup returns the group at the position and moves the position on, so it needs a
        // non-null start. Null afterwards means that no second group follows.
        POSITION groups = tree->GetHeadPosition();
        ASSERT_NE(groups, nullptr);
        CPropertyGroup* group = tree->GetNextGroup(groups);
        EXPECT_EQ(groups, nullptr);  // the only group
        EXPECT_EQ(std::wstring(group->GetName().GetString()), L"Display");
        // Collected in tree order, so the comparison checks the order of the properties as well as
        // their names.
        std::vector<std::wstring> names;
        for (POSITION pos = group->GetHeadPosition(); pos != nullptr;)
            names.push_back(group->GetNextProperty(pos)->GetName().GetString());
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace

}  // namespace string_plugins_test
