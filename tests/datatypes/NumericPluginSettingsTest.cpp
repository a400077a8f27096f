// A numeric plug-in's settings: the elements it writes for each family, that
// every instance reads its own settings back unchanged, and what it makes of
// the element names of older files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CFloatListProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CTextChoiceProperty.h"
#include "foundation/XmlString.h"

namespace numeric_plugin_settings_test {

using namespace numeric_test;

namespace {

// An unknown name marks the test as failed but still returns the first instance, so callers get a
// valid reference and the test can run to its end.
const Instance& InstanceNamed(const std::string& name) {
    for (const Instance& row : AllInstances())
        if (name == row.name)
            return row;
    ADD_FAILURE() << "no instance " << name;
    return AllInstances().front();
}

// The settings as the signal stores them: children of its plug-in element.
std::string SavedChildren(CSignalTypePlugin& plugin) {
    // SaveSettings writes only child elements, so a surrounding element is opened for it here and
    // cut off again below.
    DM::XmlString writer(false);
    writer.OpenElement("Plugin", true);
    plugin.SaveSettings(writer);
    writer.CloseElement(true);
    const std::string text = writer.GetText();
    // The first '>' ends the opening tag, and the last "</Plugin>" starts the closing one.
    // "<Plugin><Min>0</Min></Plugin>" thus gives "<Min>0</Min>", and line breaks between the
    // children are kept.
    const std::size_t open = text.find('>') + 1;
    return text.substr(open, text.rfind("</Plugin>") - open);
}

// The same without line breaks and indents.
std::string Compact(std::string xml) {
    // Spaces are left alone, because they can belong to a value or to an empty element such as
    // "<Enum />".
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
    return xml;
}

// Reads settings from the children of a "Plugin" element; the reader counts
// the errors of the loading.
struct SettingsReader {
    // Wraps the children in a "Plugin" element and steps into it, so that the reader stands where
    // LoadSettings expects it, among the children. Text made by SavedChildren can be passed in
    // directly.
    explicit SettingsReader(const std::string& children)
        : reader(DM::XmlString::XmlStringFromText(("<Plugin>" + children + "</Plugin>").c_str(), true)) {
        reader.FindElement("Plugin", false, true);
        reader.EnterElement(reader, true);
    }
    DM::XmlString reader;
};

// The property's value as a test compares it: a choice of images by its
// index, every other kind by its text.
std::string ValueOf(CSignalTypePlugin& plugin, const wchar_t* name) {
    // A missing property gives a text of its own instead of a crash, so the failed comparison
    // shows what was wrong.
    CProperty* property = FindProperty(plugin, name);
    if (property == nullptr)
        return "<missing>";
    // Has to come before the general case, since the expected values give images as numbers, such
    // as "4" for the crosses.
    if (auto* images = dynamic_cast<CImageChoiceProperty*>(property))
        return std::to_string(images->GetSelection());
    return platform::WideToUtf8(property->GetText().GetString());
}

// Reference lines as the float list reads them.
void SetReferenceLines(CSignalTypePlugin& plugin, const std::string& values) {
    // The list is filled through its own Load, from the same element that SaveSettings writes for
    // it.
    auto* lines = Get<CFloatListProperty>(plugin, L"Reference Lines");
    SettingsReader list("<FloatListProperty>" + values + "</FloatListProperty>");
    lines->Load(list.reader);
}

// Every property a settings record holds set away from its default.
void SetEverything(CSignalTypePlugin& plugin, Family family) {
    // The values are chosen to lie within their limits, so UpdateProperties leaves them alone and
    // the written record shows them as set here. The order matters where one property acts on
    // another.
    plugin.GetAutoFormatProperty()->SetValue(false);
    plugin.GetHeightProperty()->SetValue(40);
    Get<CImageChoiceProperty>(plugin, L"Line Style")->SetSelection(2);
    // A COLORREF has red in its lowest byte, so this is written as 1 + 2 * 256 + 3 * 65536 =
    // 197121.
    Get<CColorProperty>(plugin, L"Line Color")->SetColor(RGB(1, 2, 3));
    Get<CFloatProperty>(plugin, L"Line Width")->SetValue(2.5);
    Get<CImageChoiceProperty>(plugin, L"Marker Style")->SetSelection(6);
    Get<CColorProperty>(plugin, L"Marker Color")->SetColor(RGB(0, 0, 255));
    Get<CFloatProperty>(plugin, L"Marker Size")->SetValue(7);
    // A bool has a fill but no reference lines, number format or value range, so it is done here.
    if (family == Family::Bool) {
        plugin.GetFillProperty()->SetValue(false);
        Get<CColorProperty>(plugin, L"Fill Color")->SetColor(RGB(9, 8, 7));
        return;
    }
    Get<CBooleanProperty>(plugin, L"Interpolate")->SetValue(true);
    SetReferenceLines(plugin, "<value>1.5</value><value>-2</value>");
    if (family == Family::Integer) {
        // Must come before "Group Digits": choosing hexadecimal sets the grouping to 2 by itself
        // and would overwrite the 4 given below.
        Get<CTextChoiceProperty>(plugin, L"Number System")->SetSelection(2);
        Get<CBooleanProperty>(plugin, L"Show Prefix")->SetValue(false);
        Get<CIntProperty>(plugin, L"Group Digits")->SetValue(4);
        Get<CTextChoiceProperty>(plugin, L"Separator")->SetSelection(3);
        // Selects the document's first enumeration, "States", since index 0 means none.
        plugin.GetEnumerationProperty()->SetSelection(1);
    }
    if (family == Family::Float)
        Get<CIntProperty>(plugin, L"Accuracy")->SetValue(3);
    // Must be off before UpdateProperties runs, or the automatic range would take the place of 1.5
    // and 200.
    plugin.GetAutoRangeProperty()->SetValue(false);
    plugin.GetMaxProperty()->SetValue(200);
    plugin.GetMinProperty()->SetValue(1.5);
    plugin.UpdateProperties();
}

TEST(NumericPluginSettings, EachFamilyWritesItsElementsInOrder) {
    struct Case {
        const char* type;
        std::string expected;
    };
    // The parts shared by the families are kept apart because "Interpolate" stands between the
    // width and the markers in every family but bool.
    const std::string display =
        "<Height>40</Height><AutoFormat>0</AutoFormat><LineStyle>2</LineStyle><LineColor>197121</LineColor>"
        "<Width>2.5</Width>";
    // 16711680 is 0xFF0000, which is blue in a COLORREF.
    const std::string markers = "<MarkerStyle>6</MarkerStyle><MarkerColor>16711680</MarkerColor>"
                                "<MarkerSize>7</MarkerSize>";
    const std::string lines =
        "<FloatListProperty><value>1.5</value><value>-2</value></FloatListProperty>";
    const std::string range = "<Min>1.5</Min><Max>200</Max><AutoRange>0</AutoRange>";
    // The families differ after the markers. Integers write their number format and the
    // enumeration's name, floats write the accuracy, and BCD goes straight from the reference
    // lines to the range. The enumeration is stored by name, not by index, so it does not depend
    // on the order of the document's types.
    const Case cases[] = {
        {"BOOL", display + markers + "<Fill>0</Fill><FillColor>460809</FillColor>"},
        {"BYTE", display + "<Interpolate>1</Interpolate>" + markers + lines +
                     "<NumSys>2</NumSys><Prefix>0</Prefix><Group>4</Group><Separator>3</Separator>"
                     "<Enum>States</Enum>" +
                     range},
        {"WORD (BCD)", display + "<Interpolate>1</Interpolate>" + markers + lines + range},
        {"REAL", display + "<Interpolate>1</Interpolate>" + markers + lines + "<Accuracy>3</Accuracy>" + range},
        {"DOUBLE", display + "<Interpolate>1</Interpolate>" + markers + lines + "<Accuracy>3</Accuracy>" + range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PluginDocument document;
        const Instance& instance = InstanceNamed(c.type);
        auto plugin = document.Make(instance);
        SetEverything(*plugin, instance.family);
        // The whole text is compared, so an added, missing or moved element fails the test.
        EXPECT_EQ(Compact(SavedChildren(*plugin)), c.expected);
    }
    // With no enumeration selected "Enum" is written empty.
    PluginDocument document;
    // This plug-in is saved as made, without SetEverything, so no enumeration is selected.
    auto plugin = document.Make(InstanceNamed("DINT"));
    EXPECT_NE(Compact(SavedChildren(*plugin)).find("<Enum />"), std::string::npos)
        << SavedChildren(*plugin);
}

TEST(NumericPluginSettings, EveryInstanceReadsItsOwnSettingsBackUnchanged) {
    for (const Instance& instance : AllInstances()) {
        // The untouched state is tested as well as the changed one, because defaults have to
        // survive the round trip too.
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(testing::Message() << instance.name << (changed ? ", changed" : ", as made"));
            PluginDocument document;
            // Sets the four lowest bits, unlike the single bit used in the other tests, which
            // enables the automatic format without applying anything.
            document.settings.autoFormat.SetBits(15);
            auto saved = document.Make(instance);
            if (changed)
                SetEverything(*saved, instance.family);
            // Limits and dependent values are settled before saving. Loading applies the limits
            // too, so a value saved outside them would come back different.
            saved->UpdateProperties();
            const std::string text = SavedChildren(*saved);

            // A second plug-in of the same document starts from the defaults and finds the same
            // enumeration types, so what it shows afterwards comes from the record.
            auto loaded = document.Make(instance);
            SettingsReader settings(text);
            loaded->LoadSettings(settings.reader);
            // A record just written must contain each element the reader asks for; a missing one
            // would be counted as an error.
            EXPECT_EQ(settings.reader.GetErrorCount(), 0u);
            // Saving again catches stored values that do not show in a property's text.
            EXPECT_EQ(SavedChildren(*loaded), text);
            const std::vector<CProperty*> before = AllProperties(*saved->GetPropertyTree());
            const std::vector<CProperty*> after = AllProperties(*loaded->GetPropertyTree());
            // Stops the test here on a mismatch, because the loop below uses one index for both
            // lists.
            ASSERT_EQ(before.size(), after.size());
            for (std::size_t i = 0; i < before.size(); ++i) {
                const std::wstring name = before[i]->GetName().GetString();
                SCOPED_TRACE(platform::WideToUtf8(name.c_str()));
                EXPECT_EQ(ValueOf(*loaded, name.c_str()), ValueOf(*saved, name.c_str()));
                // The read-only state is not written to the record. It has to be worked out again
                // from the loaded values, for example Min from "AutoRange".
                EXPECT_EQ(after[i]->IsReadOnly(), before[i]->IsReadOnly());
            }
            // Compared separately because the curve colour is not read from one property for all
            // types: for a bool it is the fill colour.
            EXPECT_EQ(loaded->GetCurveColor(), saved->GetCurveColor());
        }
    }
}

TEST(NumericPluginSettings, OlderRecordsAndMissingElements) {
    struct Expect {
        const wchar_t* property;
        std::string value;
    };
    struct Case {
        const char* what;
        const char* type;
        std::string children;
        std::vector<Expect> expected;
        // Counts elements that were required but not found. A missing "MarkerColor" or
        // "AutoFormat" gives one error each, while the number format and "Enum" may be absent
        // without any.
        unsigned errors;
    };
    // A complete record of each family without the elements a row is about.
    const std::string head = "<Height>40</Height><AutoFormat>1</AutoFormat><LineStyle>1</LineStyle>";
    // Leaves out the line colour, which each row adds in the form it is about. Its marker style of
    // 3 is an ordinary visible marker.
    const std::string tail = "<Width>1</Width><MarkerStyle>3</MarkerStyle><MarkerColor>0</MarkerColor>"
                             "<MarkerSize>5</MarkerSize>";
    // An empty list element stands for no reference lines; it is present so that it does not count
    // as an error.
    const std::string values = "<Interpolate>0</Interpolate><FloatListProperty/>";
    // The automatic range is off, so Min and Max are taken from the record as they are.
    const std::string range = "<Min>0</Min><Max>10</Max><AutoRange>0</AutoRange>";
    // Colours are stored as COLORREF numbers, with red lowest: 255 reads as "#FF0000" and 65280,
    // which is 0x00FF00, as "#00FF00". Where an old and a new element both occur, the expected
    // value shows which one wins. For a line the new "LineColor" does, but for the fill of a bool
    // it is the old "Color". A style of 99 ends at the last image, 4, and a width of NaN becomes
    // 1, since it cannot be compared with the limits.
    const Case cases[] = {
        {"the older line colour", "DINT", head + "<Color>255</Color>" + tail + values + range,
         {{L"Line Color", "#FF0000"}}, 0},
        {"LineColor wins over Color", "REAL",
         head + "<Color>255</Color><LineColor>65280</LineColor>" + tail + values + "<Accuracy>6</Accuracy>" + range,
         {{L"Line Color", "#00FF00"}}, 0},
        {"ShowSamples on: crosses in the line colour", "WORD",
         head + "<LineColor>255</LineColor><Width>1</Width><ShowSamples>1</ShowSamples><MarkerSize>5</MarkerSize>" +
             values + range,
         {{L"Marker Style", "4"}, {L"Marker Color", "#FF0000"}}, 1},  // no "MarkerColor"
        {"ShowSamples off: no marker", "BOOL",
         head + "<LineColor>255</LineColor><Width>1</Width><ShowSamples>0</ShowSamples>"
                "<MarkerColor>0</MarkerColor><MarkerSize>5</MarkerSize><Fill>1</Fill><FillColor>0</FillColor>",
         {{L"Marker Style", "11"}, {L"Marker Color", "#000000"}}, 0},
        {"MarkerStyle wins over ShowSamples", "BYTE",
         head + "<LineColor>255</LineColor><Width>1</Width><ShowSamples>1</ShowSamples><MarkerStyle>7</MarkerStyle>"
                "<MarkerColor>0</MarkerColor><MarkerSize>5</MarkerSize>" +
             values + range,
         {{L"Marker Style", "7"}, {L"Marker Color", "#000000"}}, 0},
        {"bool: Color is the fill colour and wins over FillColor", "BOOL",
         head + "<LineColor>0</LineColor>" + tail + "<Fill>1</Fill><Color>255</Color><FillColor>65280</FillColor>",
         {{L"Fill Color", "#FF0000"}, {L"Line Color", "#000000"}}, 0},
        {"bool: FillColor alone", "BOOL",
         head + "<LineColor>0</LineColor>" + tail + "<Fill>1</Fill><FillColor>65280</FillColor>",
         {{L"Fill Color", "#00FF00"}}, 0},
        {"no AutoFormat: off", "DOUBLE",
         "<Height>40</Height><LineStyle>1</LineStyle><LineColor>0</LineColor>" + tail + values +
             "<Accuracy>6</Accuracy>" + range,
         {{L"Autoformat", "No"}}, 1},
        {"Hex on: hexadecimal with byte groups", "DWORD",
         head + "<LineColor>0</LineColor>" + tail + values + "<Hex>1</Hex>" + range,
         {{L"Number System", "Hexadecimal"}, {L"Group Digits", "2"}, {L"Separator", " "}}, 0},
        {"Hex off, then NumSys", "DWORD",
         head + "<LineColor>0</LineColor>" + tail + values + "<Hex>0</Hex><NumSys>3</NumSys>" + range,
         {{L"Number System", "Octal"}, {L"Group Digits", "3"}}, 0},
        {"an enumeration found ignoring case", "INT",
         head + "<LineColor>0</LineColor>" + tail + values + "<Enum>STATES</Enum>" + range,
         {{L"Enumeration", "States"}, {L"Min", "0"}}, 0},
        {"an unknown enumeration selects none", "INT",
         head + "<LineColor>0</LineColor>" + tail + values + "<Enum>Gears</Enum>" + range,
         {{L"Enumeration", "(none)"}}, 0},
        {"a style beyond the images is the last one", "QINT",
         "<Height>40</Height><AutoFormat>0</AutoFormat><LineStyle>99</LineStyle><LineColor>0</LineColor>" + tail +
             values + range,
         {{L"Line Style", "4"}}, 0},
        {"out of limits, then clamped", "REAL",
         "<Height>3</Height><AutoFormat>0</AutoFormat><LineStyle>1</LineStyle><LineColor>0</LineColor>"
         "<Width>0.5</Width><MarkerStyle>3</MarkerStyle><MarkerColor>0</MarkerColor><MarkerSize>12</MarkerSize>" +
             values + "<Accuracy>9</Accuracy>" + range,
         {{L"Height", "15"}, {L"Line Width", "1"}, {L"Marker Size", "9"}, {L"Accuracy", "7"}}, 0},
        {"widths that are not a number take the smallest", "WORD",
         "<Height>40</Height><AutoFormat>0</AutoFormat><LineStyle>1</LineStyle><LineColor>0</LineColor>"
         "<Width>nan</Width><MarkerStyle>3</MarkerStyle><MarkerColor>0</MarkerColor><MarkerSize>nan</MarkerSize>" +
             values + range,
         {{L"Line Width", "1"}, {L"Marker Size", "1"}}, 0},
        {"Min and Max not finite take the automatic range", "DOUBLE",
         head + "<LineColor>0</LineColor>" + tail + values +
             "<Accuracy>6</Accuracy><Min>nan</Min><Max>inf</Max><AutoRange>0</AutoRange>",
         {{L"Min", "-10"}, {L"Max", "10"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a document and a plug-in of its own, so nothing loaded by one row can help
        // the next.
        PluginDocument document;
        document.settings.autoFormat.SetBits(1);  // automatic format enabled, applying nothing
        auto plugin = document.Make(InstanceNamed(c.type));
        // A colour that occurs in no row, so an expected line colour can only come from the record
        // and not from a value left in place.
        Get<CColorProperty>(*plugin, L"Line Color")->SetColor(RGB(0x12, 0x34, 0x56));
        SettingsReader settings(c.children);
        plugin->LoadSettings(settings.reader);
        // Checked as well as the values, so that a fallback which works but wrongly reports an
        // error is noticed.
        EXPECT_EQ(settings.reader.GetErrorCount(), c.errors);
        for (const Expect& e : c.expected)
            EXPECT_EQ(ValueOf(*plugin, e.property), e.value) << platform::WideToUtf8(e.property);
    }
}

// Setting colours through their properties would call the listeners and could start the marker
// colour following the line colour. Loading must put the values in place without either.
TEST(NumericPluginSettings, LoadingSetsColoursWithoutTellingTheListeners) {
    PluginDocument document;
    auto plugin = document.MakeHearing(InstanceNamed("BOOL"));
    // The cast to a reference throws if the plug-in is not of the listening kind, so the test
    // cannot pass by looking at the wrong object.
    auto& hearing = dynamic_cast<Hearing&>(*plugin);
    // The line and marker colours are deliberately equal at 255, the state in which a later change
    // of the line colour could carry the marker along. "Color" is the older name of a bool's fill
    // colour.
    SettingsReader settings("<Height>40</Height><AutoFormat>0</AutoFormat><LineStyle>1</LineStyle>"
                            "<LineColor>255</LineColor><Width>1</Width><MarkerStyle>3</MarkerStyle>"
                            "<MarkerColor>255</MarkerColor><MarkerSize>5</MarkerSize><Fill>1</Fill>"
                            "<Color>65280</Color>");
    plugin->LoadSettings(settings.reader);
    EXPECT_TRUE(hearing.heard.empty());
    // The marker colour was not made to follow the line colour either.
    EXPECT_EQ(Get<CColorProperty>(*plugin, L"Marker Color")->GetColor(), RGB(255, 0, 0));
    // The curve colour of a bool follows the fill, 65280 or pure green, and not the red line
    // colour. It has to be up to date although no listener was told of the change.
    EXPECT_EQ(plugin->GetCurveColor(), RGB(0, 255, 0));
}

}  // namespace

}  // namespace numeric_plugin_settings_test
