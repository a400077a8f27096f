// The automatic format of the numeric plug-ins: which index a signal gets,
// and the colours and styles that the view settings' flags pick for it.
#include <gtest/gtest.h>

#include <cstdint>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "datatypes/IOrvalenDocument.h"
#include "tests/datatypes/IndexDocument.h"

namespace numeric_auto_format_test {

using namespace numeric_test;

namespace {

using datatype_test::IndexDocument;

// The four formatted properties (and the bool type's fill), read together.
struct Format {
    COLORREF line;
    int lineStyle;
    COLORREF marker;
    int markerStyle;
    COLORREF fill;  // bool type only; 0 elsewhere
    // Memberwise equality lets one EXPECT_EQ compare all five values, so a property that changes
    // unexpectedly fails the test too.
    bool operator==(const Format&) const = default;
};

// std::hex stays in force until changed, hence the std::dec before each style. Colours print in
// COLORREF order, blue first: 0x007AFE is red 254, green 122, blue 0.
std::ostream& operator<<(std::ostream& os, const Format& f) {
    return os << std::hex << "{line " << f.line << " style " << std::dec << f.lineStyle << ", marker " << std::hex
              << f.marker << " style " << std::dec << f.markerStyle << ", fill " << std::hex << f.fill << "}";
}

// A plug-in without a fill colour gives a null cast result here and reads as fill 0, which the
// expectations must match.
Format ReadFormat(CSignalTypePlugin& plugin) {
    auto* fill = dynamic_cast<CColorProperty*>(FindProperty(plugin, L"Fill Color"));
    return Format{Get<CColorProperty>(plugin, L"Line Color")->GetColor(),
                  Get<CImageChoiceProperty>(plugin, L"Line Style")->GetSelection(),
                  Get<CColorProperty>(plugin, L"Marker Color")->GetColor(),
                  Get<CImageChoiceProperty>(plugin, L"Marker Style")->GetSelection(), fill ? fill->GetColor() : 0};
}

// A start that differs from every automatic choice.
void SetUserFormat(CSignalTypePlugin& plugin) {
    // These values reappear in the expected formats, the colours as the kUser constants and the
    // styles as the literals 3 and 6, so a change here must be made there too.
    Get<CColorProperty>(plugin, L"Line Color")->SetColor(RGB(1, 2, 3));
    Get<CImageChoiceProperty>(plugin, L"Line Style")->SetSelection(3);
    Get<CColorProperty>(plugin, L"Marker Color")->SetColor(RGB(4, 5, 6));
    Get<CImageChoiceProperty>(plugin, L"Marker Style")->SetSelection(6);
    if (auto* fill = dynamic_cast<CColorProperty*>(FindProperty(plugin, L"Fill Color")))
        fill->SetColor(RGB(7, 8, 9));
}

constexpr COLORREF kUserLine = RGB(1, 2, 3), kUserMarker = RGB(4, 5, 6), kUserFill = RGB(7, 8, 9);

struct Case {
    const char* what;
    // Bit mask. Comparing the rows, 14 lacks bit 0 and formats nothing, 7 leaves the marker alone,
    // and adding 8 to make 15 sets the marker's style and colour as well.
    std::uint8_t flags;
    bool autoFormat;
    // -1 stands for a signal that has no index yet; any other value here is used as it is and must
    // come back unchanged.
    std::int32_t index;
    std::int32_t indexAfter;
    Format format;  // the fill is checked for the bool type only
};

TEST(NumericAutoFormat, FlagsAndIndexPickColourAndStyles) {
    // With 9 the marker takes its style but keeps its colour, and the fill stays too: those
    // colours change only in the rows whose flags also set the line colour.
    const Case cases[] = {
        {"autoformat off keeps everything", 15, false, -1, -1, {kUserLine, 3, kUserMarker, 6, kUserFill}},
        {"feature off still takes an index", 14, true, -1, 65, {kUserLine, 3, kUserMarker, 6, kUserFill}},
        {"default flags: colour and line style", 7, true, 21, 21, {0x6A6663, 2, kUserMarker, 6, 0xD9D8D7}},
        {"default flags, first index", 7, true, 0, 0, {0x007AFE, 1, kUserMarker, 6, 0xBEDDFE}},
        {"all styles", 15, true, 0, 0, {0x007AFE, 1, 0x007AFE, 11, 0xBEDDFE}},
        {"markers only", 9, true, 1, 1, {kUserLine, 3, kUserMarker, 2, kUserFill}},
        {"a new index is taken and used", 7, true, -1, 65, {0xFB00EE, 4, kUserMarker, 6, 0xFDBEFA}},
    };
    for (const Case& c : cases) {
        PluginDocument document;
        document.settings.autoFormat.SetBits(c.flags);
        for (const Instance& instance : AllInstances()) {
            SCOPED_TRACE(testing::Message() << instance.name << ": " << c.what);
            auto plugin = document.Make(instance);
            SetUserFormat(*plugin);
            plugin->GetAutoFormatProperty()->SetValue(c.autoFormat);
            // A fresh document for each plug-in restarts the indices at 65 and the count at 0;
            // with a shared one the second plug-in would get 66 and miss indexAfter.
            IndexDocument indices;
            std::int32_t index = c.index;
            plugin->ApplyAutoFormat(&index, &indices);
            EXPECT_EQ(index, c.indexAfter);
            // The flags play no part in this condition: with 14 no format is applied, yet one
            // index is still requested. Switching off the plug-in's own property prevents the
            // request.
            EXPECT_EQ(indices.requests, c.index == -1 && c.autoFormat ? 1 : 0);
            Format expected = c.format;
            // Matches the 0 that ReadFormat reports for a plug-in without a fill colour.
            if (instance.family != Family::Bool)
                expected.fill = 0;
            EXPECT_EQ(ReadFormat(*plugin), expected);
        }
    }
}

TEST(NumericAutoFormat, TheSameIndexGivesTheSameFormatAgain) {
    PluginDocument document;
    document.settings.autoFormat.SetBits(15);
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto first = document.Make(instance);
        auto second = document.Make(instance);
        // Only the second plug-in gets the user values, so the two start apart and can match only
        // if the format overwrites every value that differed.
        SetUserFormat(*second);
        IndexDocument indices;
        std::int32_t index = 57;
        first->ApplyAutoFormat(&index, &indices);
        second->ApplyAutoFormat(&index, &indices);
        EXPECT_EQ(ReadFormat(*first), ReadFormat(*second));
    }
}

// The colours are set without telling listeners: a marker colour that
// equalled the old line colour does not follow the new one.
TEST(NumericAutoFormat, MarkerColourDoesNotFollowTheAutomaticLineColour) {
    // The flags keep their defaults here, under which the marker is not formatted, so a changed
    // marker colour could come only from following the line.
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        auto* line = Get<CColorProperty>(*plugin, L"Line Color");
        auto* marker = Get<CColorProperty>(*plugin, L"Marker Color");
        line->SetColor(RGB(9, 9, 9));
        marker->SetColor(RGB(9, 9, 9));
        IndexDocument indices;
        std::int32_t index = 0;
        plugin->ApplyAutoFormat(&index, &indices);
        // Runs before the colours are read, so that a marker colour adjusted during the update
        // would show up as well.
        plugin->UpdateProperties();
        EXPECT_EQ(line->GetColor(), 0x007AFEu);
        EXPECT_EQ(marker->GetColor(), RGB(9, 9, 9));
    }
}

}  // namespace

}  // namespace numeric_auto_format_test
