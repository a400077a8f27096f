// The property tree that every numeric plug-in starts with: its groups and
// properties in order, the members that stay null, the initial values under
// the view settings, the read-only states, the limits of each type, and the
// built-in container's factory for each type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CFloatListProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CTextChoiceProperty.h"
#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginInfo.h"
#include "platform/user/paint.h"
#include "tests/support/PrintStrings.h"

namespace numeric_plugin_tree_test {

using namespace numeric_test;

namespace {

using Names = std::vector<std::wstring>;

// Ten names in tree order, shared by the integer, BCD and float families. The tests compare whole
// vectors, so a property added or moved in the Display group has to be added or moved here at the
// same place.
const Names kDisplayOfValues = {L"Autoformat",   L"Height",       L"Line Style",  L"Line Color",
                                L"Line Width",   L"Marker Style", L"Marker Color", L"Marker Size",
                                L"Interpolate",  L"Reference Lines"};
// The first eight names match the list above; only the last two differ, with Fill and Fill Color
// where the value types have Interpolate and Reference Lines.
const Names kDisplayOfBool = {L"Autoformat",   L"Height",       L"Line Style",  L"Line Color", L"Line Width",
                              L"Marker Style", L"Marker Color", L"Marker Size", L"Fill",       L"Fill Color"};

// Two parallel lists: properties[i] belongs to groups[i]. Both must have the same length, because
// the test walks the groups and uses their position as the index into properties.
struct ExpectedTree {
    Names groups;
    std::vector<Names> properties;  // per group
};

// Builds the expectation from the family alone, so types of one family must share the same tree.
// The integer family differs from the BCD one by Enumeration at the head of Value Range and by a
// Format group; the float family has a Format group with Accuracy alone.
ExpectedTree ExpectedTreeOf(Family family) {
    switch (family) {
        case Family::Integer:
            return {{L"Display", L"Value Range", L"Format"},
                    {kDisplayOfValues,
                     {L"Enumeration", L"Automatic Scaling", L"Max", L"Min"},
                     {L"Number System", L"Show Prefix", L"Group Digits", L"Separator"}}};
        case Family::Bcd:
            return {{L"Display", L"Value Range"}, {kDisplayOfValues, {L"Automatic Scaling", L"Max", L"Min"}}};
        case Family::Float:
            return {{L"Display", L"Value Range", L"Format"},
                    {kDisplayOfValues, {L"Automatic Scaling", L"Max", L"Min"}, {L"Accuracy"}}};
        case Family::Bool:
            return {{L"Display"}, {kDisplayOfBool}};
    }
    // Reached only for a value outside the four families. The empty tree then fails the comparison
    // of group names instead of leaving the function without a result.
    return {};
}

TEST(NumericPluginTree, GroupsAndPropertiesComeInTheirOrder) {
    // Declared before the plug-ins, so it is destroyed after them; they are made with a pointer to
    // its context.
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        const ExpectedTree expected = ExpectedTreeOf(instance.family);
        const CPropertyTree& tree = *plugin->GetPropertyTree();
        // An assertion that ends the test, because the loop below indexes expected.properties by
        // the position of the group. With one group too many, that index would run past the end.
        ASSERT_EQ(GroupNames(tree), expected.groups);
        size_t group = 0;
        // The loop has no step for pos of its own: GetNextGroup takes pos and moves it on to the
        // next group, or to null after the last. EXPECT_EQ evaluates its arguments once, so the
        // call may stand inside it and group stays in step.
        for (POSITION pos = tree.GetHeadPosition(); pos; ++group)
            EXPECT_EQ(PropertyNames(*tree.GetNextGroup(pos)), expected.properties[group]);
    }
}

TEST(NumericPluginTree, AccessorsGiveTheirPropertiesAndNullWhereTheTypeHasNone) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        CSignalTypePlugin& p = *plugin;
        const bool ranged = HasValueRange(instance.family);
        EXPECT_EQ(p.GetHeightProperty(), FindProperty(p, L"Height"));
        EXPECT_EQ(p.GetAutoFormatProperty(), FindProperty(p, L"Autoformat"));
        // From here on the expectation depends on the family: the accessor must give the very
        // object that stands in the tree, compared by address, or null where the family has no
        // such group or property. Callers therefore have to test these pointers before they use
        // them.
        EXPECT_EQ(p.GetValueRangeGroup(), ranged ? p.GetPropertyTree()->FindGroup(L"Value Range") : nullptr);
        EXPECT_EQ(p.GetMinProperty(), ranged ? FindProperty(p, L"Min") : nullptr);
        EXPECT_EQ(p.GetMaxProperty(), ranged ? FindProperty(p, L"Max") : nullptr);
        EXPECT_EQ(p.GetAutoRangeProperty(), ranged ? FindProperty(p, L"Automatic Scaling") : nullptr);
        EXPECT_EQ(p.GetFillProperty(), instance.family == Family::Bool ? FindProperty(p, L"Fill") : nullptr);
        EXPECT_EQ(p.GetEnumerationProperty(),
                  instance.family == Family::Integer ? FindProperty(p, L"Enumeration") : nullptr);
        EXPECT_EQ(p.GetExtraProperty(), nullptr);
        EXPECT_EQ(p.GetMinHeight(), 15);
        // The upper limit follows the virtual screen of the machine, so it is asked for at run
        // time rather than written as a number.
        EXPECT_EQ(p.GetMaxHeight(), GetSystemMetrics(SM_CYVIRTUALSCREEN));
        EXPECT_TRUE(p.IsNumeric());
    }
}

// The curve's colour in legends: the line colour, or the bool type's fill
// colour while it fills (fill on and editable, that is a line is drawn).
TEST(NumericPluginTree, CurveColorIsTheFillColourOnlyWhereTheBoolTypeFills) {
    // The last field is the expected answer for bool types. Rows 1 and 2 differ only in fill, so
    // they show that fill decides while a line is drawn; row 3 has fill on but line style 0, and
    // the line colour wins again.
    struct Case {
        int lineStyle;
        bool fill;
        bool fillColorForBool;
    };
    const Case cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
    // Two colours that differ in each channel, and from the initial ones, so that a mix-up or an
    // ignored setting shows.
    const COLORREF line = RGB(1, 2, 3), fill = RGB(4, 5, 6);
    for (const Case& c : cases) {
        PluginDocument document;
        for (const Instance& instance : AllInstances()) {
            SCOPED_TRACE(testing::Message() << instance.name << ", line " << c.lineStyle << ", fill " << c.fill);
            auto plugin = document.Make(instance);
            Get<CColorProperty>(*plugin, L"Line Color")->SetColor(line);
            Get<CImageChoiceProperty>(*plugin, L"Line Style")->SetSelection(c.lineStyle);
            if (instance.family == Family::Bool) {
                plugin->GetFillProperty()->SetValue(c.fill);
                Get<CColorProperty>(*plugin, L"Fill Color")->SetColor(fill);
            }
            // Runs after the values are set and before the colour is read: whether Fill is
            // editable depends on the line style, and the colour depends on that state.
            plugin->UpdateProperties();
            // For every other family the line colour is expected in all three cases, also with
            // line style 0.
            const bool fillColor = instance.family == Family::Bool && c.fillColorForBool;
            EXPECT_EQ(plugin->GetCurveColor(), fillColor ? fill : line);
        }
    }
}

// One combination of view settings with the values expected from it. The first two fields go in,
// the other four are compared.
struct ViewCase {
    bool compact;
    std::uint8_t flags;
    int height;      // of every type but bool
    int boolHeight;
    int margin;
    bool autoFormat;
};

// The four rows cross compact view with the automatic format. Heights and margin follow compact
// alone: 128 becomes 64 and 4 becomes 2, but the bool height goes from 32 to 15, which equals the
// minimum height, not to 16. Flags 7 and 6 differ only in the lowest bit, and Autoformat starts on
// just where that bit is set.
TEST(NumericPluginTree, InitialValuesFollowTheViewSettings) {
    const ViewCase cases[] = {
        {false, 7, 128, 32, 4, true},
        {true, 7, 64, 15, 2, true},
        {false, 6, 128, 32, 4, false},
        {true, 6, 64, 15, 2, false},
    };
    for (const ViewCase& view : cases) {
        PluginDocument document;
        // The settings must be in place before Make, because the initial values are checked
        // without a further update. A new document for each row keeps the settings of one row out
        // of the next.
        document.settings.compactGraphView = view.compact;
        document.settings.autoFormat.SetBits(view.flags);
        for (const Instance& instance : AllInstances()) {
            SCOPED_TRACE(testing::Message() << instance.name << ", compact " << view.compact << ", flags "
                                            << int(view.flags));
            auto plugin = document.Make(instance);
            CSignalTypePlugin& p = *plugin;
            const bool isBool = instance.family == Family::Bool;
            EXPECT_EQ(p.GetHeightProperty()->GetValue(), isBool ? view.boolHeight : view.height);
            // The margin is no property of the tree, so it is read through the function that the
            // instance supplies.
            EXPECT_EQ(instance.margin(p), view.margin);
            EXPECT_EQ(p.GetAutoFormatProperty()->GetValue(), view.autoFormat);
            EXPECT_EQ(Get<CImageChoiceProperty>(p, L"Line Style")->GetSelection(), 1);
            EXPECT_EQ(Get<CImageChoiceProperty>(p, L"Line Style")->GetImages()->size(), 5u);
            // The line starts in the system's window text colour, so it is compared with the
            // current system value; the marker below starts in a fixed black.
            EXPECT_EQ(Get<CColorProperty>(p, L"Line Color")->GetColor(), GetSysColor(COLOR_WINDOWTEXT));
            EXPECT_EQ(Get<CFloatProperty>(p, L"Line Width")->GetValue(), 1.0);
            EXPECT_EQ(Get<CImageChoiceProperty>(p, L"Marker Style")->GetSelection(), 0);
            EXPECT_EQ(Get<CImageChoiceProperty>(p, L"Marker Style")->GetImages()->size(), 12u);
            EXPECT_EQ(Get<CColorProperty>(p, L"Marker Color")->GetColor(), RGB(0, 0, 0));
            EXPECT_EQ(Get<CFloatProperty>(p, L"Marker Size")->GetValue(), 5.0);
            if (isBool) {
                EXPECT_TRUE(Get<CBooleanProperty>(p, L"Fill")->GetValue());
                // A light green. A COLORREF keeps blue in the high byte and red in the low one;
                // both are C0 here, so the number reads the same in either order.
                EXPECT_EQ(Get<CColorProperty>(p, L"Fill Color")->GetColor(), 0xC0FFC0u);
                // The checks below would look up properties that the bool tree does not have:
                // Interpolate, Reference Lines and Automatic Scaling.
                continue;
            }
            EXPECT_FALSE(Get<CBooleanProperty>(p, L"Interpolate")->GetValue());
            EXPECT_EQ(Get<CFloatListProperty>(p, L"Reference Lines")->GetCount(), 0);
            EXPECT_TRUE(p.GetAutoRangeProperty()->GetValue());
            EXPECT_TRUE(Get<CImageChoiceProperty>(p, L"Line Style")->GetHiddenEntries().empty());
            EXPECT_TRUE(Get<CImageChoiceProperty>(p, L"Marker Style")->GetHiddenEntries().empty());
        }
    }
}

TEST(NumericPluginTree, FormatPropertiesStartAtDecimalWithoutGrouping) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        if (instance.family == Family::Float) {
            EXPECT_EQ(Get<CIntProperty>(*plugin, L"Accuracy")->GetValue(), 6);
        }
        // BCD and bool types have no Format group, and the float one ends with Accuracy, so the
        // rest concerns integer types alone.
        if (instance.family != Family::Integer)
            continue;
        auto* system = Get<CTextChoiceProperty>(*plugin, L"Number System");
        // The start value is not the first entry: Decimal is entry 1 of the list below, after
        // Binary. Code that resets the selection to 0 would switch the type to binary.
        EXPECT_EQ(system->GetText(), L"Decimal");
        const Names systems = {L"Binary", L"Decimal", L"Hexadecimal", L"Octal"};
        // The count is asserted first, so the loop reads neither beyond the property's entries nor
        // beyond the expected names.
        ASSERT_EQ(system->GetCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::wstring(system->GetEntryText(i).GetString()), systems[i]);
        EXPECT_TRUE(Get<CBooleanProperty>(*plugin, L"Show Prefix")->GetValue());
        // Zero digits per group means no grouping. The separator still has a selection then, its
        // first entry, the space.
        EXPECT_EQ(Get<CIntProperty>(*plugin, L"Group Digits")->GetValue(), 0);
        auto* separator = Get<CTextChoiceProperty>(*plugin, L"Separator");
        EXPECT_EQ(separator->GetSelection(), 0);
        const Names separators = {L" ", L".", L",", L"'", L"_"};
        ASSERT_EQ(separator->GetCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::wstring(separator->GetEntryText(i).GetString()), separators[i]);
        EXPECT_EQ(plugin->GetEnumerationProperty()->GetSelection(), 0);
    }
}

// After construction only the integer types have run UpdateProperties, which
// sets the read-only states from the automatic format (flags 7: colour and
// line style; flags 6: the feature is off). The others keep the states they
// were made with.
Names ExpectedReadOnly(Family family, std::uint8_t flags, bool enumTypes) {
    // The names are collected in tree order, because they are compared as a vector with what the
    // tree yields. For an integer type with flags 7 and no enum types the result is Line Style,
    // Line Color, Enumeration, Max, Min, Separator.
    Names names;
    const bool updated = family == Family::Integer || family == Family::Bcd;
    if (updated && flags == 7)
        names = {L"Line Style", L"Line Color"};
    if (updated && flags == 6)
        names = {L"Autoformat"};
    // The caller clears the context's enum type providers for this case; with none, Enumeration is
    // read-only. BCD types are left out because they have no such property.
    if (family == Family::Integer && !enumTypes)
        names.push_back(L"Enumeration");
    // Automatic Scaling starts on, and the limits are read-only from the start in each ranged
    // family, also in the float one, which has had no update yet.
    if (HasValueRange(family)) {
        names.push_back(L"Max");
        names.push_back(L"Min");
    }
    if (family == Family::Integer)
        names.push_back(L"Separator");
    return names;
}

TEST(NumericPluginTree, ReadOnlyStatesAfterConstruction) {
    for (const std::uint8_t flags : {std::uint8_t{7}, std::uint8_t{6}}) {
        for (const bool enumTypes : {true, false}) {
            PluginDocument document;
            document.settings.autoFormat.SetBits(flags);
            // Cleared before any plug-in is made: the integer types fix their read-only states
            // during construction, so a later change would not show here.
            if (!enumTypes)
                document.context.enumTypeProviders.clear();
            for (const Instance& instance : AllInstances()) {
                SCOPED_TRACE(testing::Message() << instance.name << ", flags " << int(flags) << ", enum types "
                                                << enumTypes);
                auto plugin = document.Make(instance);
                EXPECT_EQ(ReadOnlyNames(*plugin), ExpectedReadOnly(instance.family, flags, enumTypes));
            }
        }
    }
}

TEST(NumericPluginTree, ValueRangeStartsAtTheLimitsOfTheType) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        // Without a value range the Min and Max accessors return null, and the checks below would
        // dereference it.
        if (!HasValueRange(instance.family))
            continue;
        SCOPED_TRACE(instance.name);
        auto plugin = document.Make(instance);
        EXPECT_EQ(plugin->GetMinProperty()->GetValue(), instance.min);
        EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), instance.max);
        // A range found in the data replaces them; resetting brings the limits
        // back, at once for the integer types and with the next update for
        // the floating ones.
        plugin->SetAutoRange(1.0, 2.0);
        EXPECT_EQ(plugin->GetMinProperty()->GetValue(), 1.0);
        EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), 2.0);
        plugin->ResetAutoRange();
        if (instance.family == Family::Float)
            plugin->UpdateProperties();
        EXPECT_EQ(plugin->GetMinProperty()->GetValue(), instance.min);
        EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), instance.max);
    }
}

TEST(NumericPluginTree, TheBuiltinContainerMakesEachNumericTypeItsPlugin) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        std::unique_ptr<CPluginInfo> info;
        // Tries the rows one by one until the type id matches. A row that does not match is freed
        // at the end of its pass; a match moves into info, which ends the loop. For a type without
        // a row, the null expected after the last one fails the assertion, which is what stops the
        // search.
        for (int index = 0; !info; ++index) {
            std::unique_ptr<CPluginInfo> candidate(CreateBuiltinTypePluginInfo(index, nullptr));
            ASSERT_NE(candidate, nullptr) << "no row for the type";
            if (candidate->m_dataTypeId == instance.id)
                info = std::move(candidate);
        }
        EXPECT_EQ(std::wstring(info->m_dataTypeName.GetString()), platform::Utf8ToWide(instance.name));
        std::unique_ptr<CSignalTypePlugin> plugin(info->CreatePlugin(&document.context));
        // The same type made in the second way, by the instance's own factory. Both plug-ins must
        // be of one class, whichever way they came.
        std::unique_ptr<CSignalTypePlugin> same(instance.create(&document.context));
        // typeid applied to a reference to a polymorphic object gives the class of the object
        // itself, not the base class that the pointer is declared with.
        const CSignalTypePlugin& made = *plugin;
        const CSignalTypePlugin& madeAgain = *same;
        EXPECT_EQ(typeid(made), typeid(madeAgain));
    }
}

// Under AddressSanitizer: every group and property, also those the bases
// add, is freed exactly once, and none is left behind.
TEST(NumericPluginTree, DestroyingAPluginFreesItsWholeTree) {
    PluginDocument document;
    for (const Instance& instance : AllInstances()) {
        SCOPED_TRACE(instance.name);
        // Held by a plain pointer so that the deletion is a visible step of the test. The tree is
        // first checked to hold properties, otherwise there would be nothing to free.
        CSignalTypePlugin* plugin = instance.create(&document.context);
        EXPECT_FALSE(AllProperties(*plugin->GetPropertyTree()).empty());
        // No expectation follows: a double free or a leak is reported by the sanitizer, so without
        // it this test proves little more than that the destructor runs.
        delete plugin;
    }
}

}  // namespace

}  // namespace numeric_plugin_tree_test
