// How a numeric plug-in keeps its properties consistent: which changes it
// hears and what it does then, and what UpdateProperties keeps within limits
// or makes read-only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CTextChoiceProperty.h"

namespace numeric_plugin_changes_test {

using namespace numeric_test;

namespace {

using Names = std::set<std::wstring>;

// Changes the value through the kind's notifying setter; false for a kind
// that has none (the float list changes only through its dialog).
bool ChangeValue(CProperty* property) {
    // Each branch picks a value other than the present one, since setting an equal value need not
    // count as a change. Text choices wrap round at the end, and image choices switch between 1
    // and 2. The enumeration switches between 0 and 1, which relies on the document having at
    // least one type.
    if (auto* p = dynamic_cast<CBooleanProperty*>(property))
        p->SetValue(!p->GetValue());
    else if (auto* p = dynamic_cast<CIntProperty*>(property))
        p->SetValue(p->GetValue() + 1);
    else if (auto* p = dynamic_cast<CFloatProperty*>(property))
        p->SetValue(p->GetValue() + 0.5);
    else if (auto* p = dynamic_cast<CColorProperty*>(property))
        p->SetColorText(L"#123456");
    else if (auto* p = dynamic_cast<CTextChoiceProperty*>(property))
        p->SetSelection((p->GetSelection() + 1) % p->GetCount());
    else if (auto* p = dynamic_cast<CImageChoiceProperty*>(property))
        p->SetSelection(p->GetSelection() == 1 ? 2 : 1);
    else if (auto* p = dynamic_cast<CEnumTypeProperty*>(property))
        p->SetSelection(1 - p->GetSelection());
    else
        return false;
    return true;
}

// "Max" is missing from every set, so the plug-in is not told when it changes. The tests of the
// value range below depend on this: only a change of "Min" counts as an edit.
Names ExpectedHeard(Family family) {
    switch (family) {
        case Family::Integer:
            return {L"Line Color", L"Min", L"Number System", L"Group Digits"};
        case Family::Bcd:
        case Family::Float:
            return {L"Line Color", L"Min"};
        case Family::Bool:
            return {L"Line Color"};
    }
    return {};
}

TEST(NumericPluginChanges, ThePluginHearsExactlyItsListenedProperties) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto plugin = document.MakeHearing(instance);
        auto& hearing = dynamic_cast<Hearing&>(*plugin);
        Names heard;
        for (CProperty* property : AllProperties(*plugin->GetPropertyTree())) {
            // Emptied for each property, so that front() is the first thing heard from this change
            // alone.
            hearing.heard.clear();
            const std::wstring name = property->GetName().GetString();
            // Only the first name counts, because handling one change can cause another. "Number
            // System", for instance, also sets "Group Digits", which the plug-in hears as well.
            if (ChangeValue(property) && !hearing.heard.empty() && hearing.heard.front() == name)
                heard.insert(name);
        }
        EXPECT_EQ(heard, ExpectedHeard(instance.family));
    }
}

TEST(NumericPluginChanges, MarkerColorFollowsALineColorChangeOnlyWhileTheyWereEqual) {
    struct Case {
        COLORREF marker;
        COLORREF expectedMarker;
    };
    const COLORREF line = RGB(0, 0, 0), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // With line and marker both black, a red line takes the marker along. A blue marker differs
    // from the black line and stays blue.
    const Case cases[] = {{line, red}, {blue, blue}};
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << instance.name << ", marker " << c.marker);
            auto plugin = document.Make(instance);
            Get<CColorProperty>(*plugin, L"Line Color")->SetColor(line);
            Get<CColorProperty>(*plugin, L"Marker Color")->SetColor(c.marker);
            // SetColorText is used for the change under test because it is the setter that tells
            // the plug-in.
            Get<CColorProperty>(*plugin, L"Line Color")->SetColorText(L"#FF0000");
            // Changing the marker colour itself tells the plug-in nothing.
            Get<CColorProperty>(*plugin, L"Marker Color")->SetColorText(L"#00FF00");
            // Puts the marker back to its starting colour before the update. In the first case it
            // is black here and red afterwards, so the marker follows in UpdateProperties,
            // measured against the line colour from before the change.
            Get<CColorProperty>(*plugin, L"Marker Color")->SetColor(c.marker);
            plugin->UpdateProperties();
            EXPECT_EQ(Get<CColorProperty>(*plugin, L"Marker Color")->GetColor(), c.expectedMarker);
        }
    }
}

TEST(NumericPluginChanges, NumberSystemSetsTheCustomaryGroupingAndTheSeparatorFollows) {
    struct Case {
        int system;
        LONGLONG groupDigits;
        bool separatorReadOnly;
    };
    // Each system differs from the one before, so each selection is a real change. The order ends
    // with system 1 because the last part of the test selects it again. A grouping of 0 leaves
    // nothing to separate, which is why the separator is read-only there.
    const Case cases[] = {{0, 8, false}, {3, 3, false}, {2, 2, false}, {1, 0, true}};
    PluginDocument document;
    auto plugin = document.Make(AllInstances()[9]);  // DINT
    auto* system = Get<CTextChoiceProperty>(*plugin, L"Number System");
    auto* groupDigits = Get<CIntProperty>(*plugin, L"Group Digits");
    auto* separator = Get<CTextChoiceProperty>(*plugin, L"Separator");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        system->SetSelection(c.system);
        // There is no call of UpdateProperties in this test: the grouping and the separator's
        // state have to follow within the setter call itself.
        EXPECT_EQ(groupDigits->GetValue(), c.groupDigits);
        EXPECT_EQ(separator->IsReadOnly(), c.separatorReadOnly);
    }
    // Choosing the system it already has keeps a grouping the user typed.
    groupDigits->SetValue(5);
    // Typing a grouping other than 0 makes the separator editable again, although the system is
    // unchanged.
    EXPECT_FALSE(separator->IsReadOnly());
    system->SetSelection(1);
    EXPECT_EQ(groupDigits->GetValue(), 5);
}

TEST(NumericPluginChanges, UpdateKeepsValuesWithinTheirLimits) {
    struct Case {
        const char* type;
        const wchar_t* property;
        double value;
        double expected;
    };
    // The upper limit of "Height" is the height of the whole virtual screen, which differs between
    // machines, so it is read here and not written into the table.
    const double screen = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Together the rows give these limits: "Height" from 15 to the screen height, "Line Width" 1
    // to 5, "Marker Size" 1 to 9 and "Group Digits" 0 to 1024. "Accuracy" goes from 1 to 7 for
    // REAL but to 16 for DOUBLE, and the last row shows that the limit itself is allowed.
    const Case cases[] = {
        {"BYTE", L"Height", 3, 15},           {"BOOL", L"Height", screen + 1, screen},
        {"REAL", L"Line Width", 0.5, 1},      {"BOOL", L"Line Width", 7, 5},
        {"DINT", L"Marker Size", 12, 9},      {"DOUBLE", L"Marker Size", 0, 1},
        {"QINT", L"Group Digits", 2000, 1024}, {"BYTE", L"Group Digits", -1, 0},
        {"REAL", L"Accuracy", 9, 7},          {"REAL", L"Accuracy", 0, 1},
        {"DOUBLE", L"Accuracy", 20, 16},      {"DOUBLE", L"Accuracy", 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << platform::WideToUtf8(c.property) << " " << c.value);
        PluginDocument document;
        const Instance* instance = nullptr;
        for (const Instance& row : AllInstances())
            if (std::string(row.name) == c.type)
                instance = &row;
        // The type in a case must be spelled exactly as in AllInstances, because instance stays
        // null when no row matches.
        auto plugin = document.Make(*instance);
        CProperty* property = FindProperty(*plugin, c.property);
        auto* integer = dynamic_cast<CIntProperty*>(property);
        auto* floating = dynamic_cast<CFloatProperty*>(property);
        // The table holds every value as a double, while the property may be of either kind. This
        // stops the test when the name is wrong or the property is neither.
        ASSERT_TRUE(integer || floating);
        if (integer)
            integer->SetValue(static_cast<LONGLONG>(c.value));
        else
            floating->SetValue(c.value);
        plugin->UpdateProperties();
        EXPECT_EQ(integer ? static_cast<double>(integer->GetValue()) : floating->GetValue(), c.expected);
    }
}

// Read-only states with automatic formatting off, so that only the styles
// and the value range decide.
TEST(NumericPluginChanges, StylesDecideWhichPropertiesCanBeEdited) {
    // What is read-only differs for bool, which has a fill in place of interpolation, so each case
    // lists both sets.
    struct Case {
        int lineStyle;
        int markerStyle;
        bool fill;
        Names readOnlyValues;  // every type but bool
        Names readOnlyBool;
    };
    // Line style 0 draws no line, so its colour and width are locked, and with them interpolation
    // or, for bool, the whole fill. Marker style 11 locks the marker's colour and size. Switching
    // the fill off locks its colour alone, and "Fill" itself stays editable.
    const Case cases[] = {
        {1, 0, true, {}, {}},
        {0,
         0,
         true,
         {L"Line Color", L"Line Width", L"Interpolate"},
         {L"Line Color", L"Line Width", L"Fill", L"Fill Color"}},
        {1, 11, true, {L"Marker Color", L"Marker Size"}, {L"Marker Color", L"Marker Size"}},
        {1, 4, false, {}, {L"Fill Color"}},
    };
    for (const Case& c : cases) {
        PluginDocument document;
        for (const Instance& instance : AllInstances()) {
            SCOPED_TRACE(testing::Message() << instance.name << ", line " << c.lineStyle << ", marker "
                                            << c.markerStyle << ", fill " << c.fill);
            auto plugin = document.Make(instance);
            plugin->GetAutoFormatProperty()->SetValue(false);
            // Null for a type without a value range. Automatic scaling would make "Min" and "Max"
            // read-only and so add names to every expected set.
            if (plugin->GetAutoRangeProperty())
                plugin->GetAutoRangeProperty()->SetValue(false);
            Get<CImageChoiceProperty>(*plugin, L"Line Style")->SetSelection(c.lineStyle);
            Get<CImageChoiceProperty>(*plugin, L"Marker Style")->SetSelection(c.markerStyle);
            // Null for every type that has no fill, so the case's fill value matters to bool
            // alone.
            if (plugin->GetFillProperty())
                plugin->GetFillProperty()->SetValue(c.fill);
            plugin->UpdateProperties();
            Names readOnly;
            for (const std::wstring& name : ReadOnlyNames(*plugin))
                readOnly.insert(name);
            // The choices that stay read-only whatever the styles.
            readOnly.erase(L"Separator");
            EXPECT_EQ(readOnly, instance.family == Family::Bool ? c.readOnlyBool : c.readOnlyValues);
        }
    }
}

TEST(NumericPluginChanges, AutomaticFormatLocksTheStylesItSets) {
    // The flags are the options of the whole program, and autoFormat is the plug-in's own switch.
    // Both must be on for anything to be locked.
    struct Case {
        std::uint8_t flags;
        bool autoFormat;
        Names readOnly;
        bool fillColorLocked;  // bool type: its fill takes the automatic colour
        bool autoFormatAfter;
    };
    // 7 has bits 0 to 2 set and locks the line, 9 has bits 0 and 3 and locks the marker, and 15
    // locks both. 14 lacks bit 0, which switches the whole feature off. With 15 but "Autoformat"
    // off, nothing is locked. The bool fill colour is locked along with the line, not with the
    // marker.
    const Case cases[] = {
        {7, true, {L"Line Style", L"Line Color"}, true, true},
        {15, true, {L"Line Style", L"Line Color", L"Marker Style", L"Marker Color"}, true, true},
        {9, true, {L"Marker Style", L"Marker Color"}, false, true},
        {15, false, {}, false, false},
        // The feature switched off in the options: "Autoformat" goes off and stays so.
        {14, true, {L"Autoformat"}, false, false},
    };
    for (const Case& c : cases) {
        PluginDocument document;
        for (const Instance& instance : AllInstances()) {
            SCOPED_TRACE(testing::Message() << instance.name << ", flags " << int(c.flags) << ", autoformat "
                                            << c.autoFormat);
            auto plugin = document.Make(instance);
            // Set after the plug-in was made, so the update has to read the options as they are
            // now and not as they were at construction.
            document.settings.autoFormat.SetBits(c.flags);
            plugin->GetAutoFormatProperty()->SetValue(c.autoFormat);
            if (plugin->GetAutoRangeProperty())
                plugin->GetAutoRangeProperty()->SetValue(false);
            plugin->UpdateProperties();
            Names readOnly;
            for (const std::wstring& name : ReadOnlyNames(*plugin))
                readOnly.insert(name);
            readOnly.erase(L"Separator");
            Names expected = c.readOnly;
            if (instance.family == Family::Bool && c.fillColorLocked)
                expected.insert(L"Fill Color");
            EXPECT_EQ(readOnly, expected);
            // The update can change the switch itself: with flags 14 it was set to true above and
            // must be false here.
            EXPECT_EQ(plugin->GetAutoFormatProperty()->GetValue(), c.autoFormatAfter);
            // The document serves all instances of a case, so the default options are put back
            // before the next plug-in is constructed.
            document.settings.autoFormat = AutoFormatFlags();
        }
    }
}

TEST(NumericPluginChanges, ASelectedEnumerationLocksScalingRangeAndInterpolation) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        if (instance.family != Family::Integer)
            continue;
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        // Switched off first, because automatic scaling locks "Min" and "Max" too and would hide
        // what the enumeration does.
        plugin->GetAutoRangeProperty()->SetValue(false);
        plugin->GetEnumerationProperty()->SetSelection(1);
        plugin->UpdateProperties();
        for (const wchar_t* name : {L"Automatic Scaling", L"Min", L"Max", L"Interpolate"})
            EXPECT_TRUE(FindProperty(*plugin, name)->IsReadOnly()) << platform::WideToUtf8(name);
        // Selection 0 is no enumeration. The same four properties must open again, so the lock is
        // worked out anew at each update and does not stick.
        plugin->GetEnumerationProperty()->SetSelection(0);
        plugin->UpdateProperties();
        for (const wchar_t* name : {L"Automatic Scaling", L"Min", L"Max", L"Interpolate"})
            EXPECT_FALSE(FindProperty(*plugin, name)->IsReadOnly()) << platform::WideToUtf8(name);
    }
}

TEST(NumericPluginChanges, MinStaysBelowMaxAndTheEndNotEditedGivesWay) {
    struct Case {
        const char* what;
        bool automatic;
        double autoMin, autoMax;  // handed over while scaling is automatic
        double typedMin;          // typed by the user otherwise (NaN: nothing typed)
        double min, max;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A changed "Min" that is not below "Max" is set to Max - 1. Typing 300 or 10 against 10
    // therefore gives 9, and an automatic range of 5 to 5 gives 4 to 5. The range -3 to 7 is
    // already in order and stays.
    const Case cases[] = {
        {"automatic range of one value that moves Min", true, 5, 5, none, 4, 5},
        {"Min typed above Max", false, 0, 0, 300, 9, 10},
        {"Min typed equal to Max", false, 0, 0, 10, 9, 10},
        {"automatic range in order", true, -3, 7, none, -3, 7},
    };
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        if (!HasValueRange(instance.family))
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << instance.name << ": " << c.what);
            auto plugin = document.Make(instance);
            CFloatProperty* min = plugin->GetMinProperty();
            CFloatProperty* max = plugin->GetMaxProperty();
            if (c.automatic) {
                // A new plug-in scales automatically, so the range goes straight into "Min" and
                // "Max", and no separate update is needed.
                plugin->SetAutoRange(c.autoMin, c.autoMax);
            } else {
                plugin->GetAutoRangeProperty()->SetValue(false);
                // Brings the range to 0 to 10 and settles it with an update, so that the typed
                // "Min" is the one change the next update has to deal with.
                max->SetValue(10);
                min->SetValue(0);
                plugin->UpdateProperties();
                min->SetValue(c.typedMin);
                plugin->UpdateProperties();
            }
            EXPECT_EQ(min->GetValue(), c.min);
            EXPECT_EQ(max->GetValue(), c.max);
            // Automatic scaling owns both ends, so the user can edit them only while it is off.
            EXPECT_EQ(min->IsReadOnly(), c.automatic);
            EXPECT_EQ(max->IsReadOnly(), c.automatic);
        }
    }
}

TEST(NumericPluginChanges, MaxGivesWayWhenMinWasNotEdited) {
    PluginDocument document;
    auto plugin = document.Make(AllInstances()[1]);  // BYTE
    plugin->SetAutoRange(5, 5);                      // Min becomes 5 (edited) and gives way
    // "Min" is 4 from the call before, so setting it to 4 is no change and it does not count as
    // edited. Both ends are now 4, and "Max" moves up by 1 to 5.
    plugin->SetAutoRange(4, 4);                      // Min already was 4: Max moves
    EXPECT_EQ(plugin->GetMinProperty()->GetValue(), 4);
    EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), 5);
}

}  // namespace

// A settings file or an entry may hold "nan" or "inf", and beyond 2^53 one
// more or less is the same double: Min and Max still end finite and apart.
TEST(NumericPluginChanges, MinAndMaxEndFiniteAndApartWhateverTheyHeld) {
    struct Case {
        const char* what;
        double autoMin, autoMax;  // the automatic range, scaling off
        double max, min;          // set in this order; Min counts as edited
        double expectedMin, expectedMax;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::ldexp(1.0, 60);
    const double top = std::numeric_limits<double>::max();
    // An end that is not finite takes its value from the automatic range: NaN becomes -3, and
    // infinity becomes 7. If that range is no use either, the result is -1 and 0, just what 0 and
    // 0 give once "Min" moves down by 1. At 2^60 subtracting 1 changes nothing, so "Min" goes to
    // the next double below. Below the lowest double there is no finite value, so there "Max"
    // moves up instead.
    const Case cases[] = {
        {"Min not a number", -3, 7, 5, nan, -3, 5},
        {"Max infinite", -3, 7, inf, 0, 0, 7},
        {"both not finite", -3, 7, nan, -inf, -3, 7},
        {"not finite, and the automatic range neither", nan, inf, nan, nan, -1, 0},
        {"Min typed onto a huge Max", 0, 1, big, big, std::nextafter(big, -inf), big},
        {"Min typed onto the lowest double", 0, 1, -top, -top, -top, std::nextafter(-top, inf)},
        {"Min typed onto the highest double", 0, 1, top, top, std::nextafter(top, -inf), top},
    };
    PluginDocument document;
    // One floating-point and one integer type, since both keep their ends as doubles.
    for (const char* type : {"DOUBLE", "QWORD"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << type << ": " << c.what);
            const Instance* instance = nullptr;
            for (const Instance& row : AllInstances())
                if (std::string(row.name) == type)
                    instance = &row;
            auto plugin = document.Make(*instance);
            // Scaling is switched off before the range is handed over, so that the range serves as
            // a fallback and the values set next remain.
            plugin->GetAutoRangeProperty()->SetValue(false);
            plugin->SetAutoRange(c.autoMin, c.autoMax);
            plugin->GetMaxProperty()->SetValue(c.max);
            // "Min" is set after "Max", so its change is the last thing the plug-in hears before
            // the update.
            plugin->GetMinProperty()->SetValue(c.min);
            plugin->UpdateProperties();
            EXPECT_EQ(plugin->GetMinProperty()->GetValue(), c.expectedMin);
            EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), c.expectedMax);
        }
    }
}

// Max gives way by the smallest step where one is lost in its magnitude.
TEST(NumericPluginChanges, AnEndNotEditedGivesWayByTheSmallestStepAtHugeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    // Just below 2^60 doubles are 128 apart, so 2^60 - 1 rounds back to 2^60 and a step of 1 would
    // leave both ends equal.
    const double big = std::ldexp(1.0, 60);
    PluginDocument document;
    auto plugin = document.Make(AllInstances()[11]);  // DOUBLE
    plugin->SetAutoRange(big, big);                     // Min changed: it gives way
    // The next double down from 2^60, which is 2^60 - 128.
    const double below = std::nextafter(big, -inf);
    EXPECT_EQ(plugin->GetMinProperty()->GetValue(), below);
    // "Min" already has this value, so it counts as not edited and keeps its place. "Max" comes in
    // equal to it and moves up by one double, which leads back to exactly 2^60.
    plugin->SetAutoRange(below, below);  // Min unchanged: Max gives way
    EXPECT_EQ(plugin->GetMinProperty()->GetValue(), below);
    EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), big);
}

}  // namespace numeric_plugin_changes_test
