// What a listener on a numeric plug-in's properties hears, with the value
// before each change: the clamps and dependent values of UpdateProperties,
// the plug-in's own reactions, and the values it sets without a word.
#include <gtest/gtest.h>

#include <absl/numeric/int128.h>

#include <functional>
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
#include "controls/IPropertyChangeListener.h"

namespace numeric_plugin_journal_test {

using namespace numeric_test;

namespace {

// "%g" keeps six significant digits, so large values are rounded in the journal: 16711680 is
// written as 1.67117e+07, while 65535 is written in full.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The index chosen in a choice of any kind; -1 for other kinds.
int SelectionOf(CProperty* property) {
    // The three choice classes are tried one by one because each is asked for its selection
    // through its own type.
    if (auto* p = dynamic_cast<CTextChoiceProperty*>(property))
        return p->GetSelection();
    if (auto* p = dynamic_cast<CImageChoiceProperty*>(property))
        return p->GetSelection();
    if (auto* p = dynamic_cast<CEnumTypeProperty*>(property))
        return p->GetSelection();
    return -1;
}

// Records "Name: old -> new" for every change of the properties it listens to.
class Journal : public IPropertyChangeListener {
public:
    // Listens to the properties that are in the tree at the time of the call, so it has to run
    // after the plug-in is built.
    void ListenTo(CSignalTypePlugin& plugin) {
        for (CProperty* property : AllProperties(*plugin.GetPropertyTree()))
            property->AddChangeListener(this);
    }
    // The old value comes as an untyped pointer, and its real type depends on the kind of
    // property: absl::int128 for integers, double, bool, COLORREF, and int for choices. Each
    // branch must cast to the type its property passes, or it reads the wrong bytes. The new value
    // is read from the property, which already holds it when the listener is called.
    void OnPropertyChanged(CProperty* property, const void* oldValue) override {
        std::string old;
        std::string now;
        if (auto* p = dynamic_cast<CIntProperty*>(property)) {
            old = Number(static_cast<double>(*static_cast<const absl::int128*>(oldValue)));
            now = Number(static_cast<double>(p->GetValue()));
        } else if (auto* p = dynamic_cast<CFloatProperty*>(property)) {
            old = Number(*static_cast<const double*>(oldValue));
            now = Number(p->GetValue());
        } else if (auto* p = dynamic_cast<CBooleanProperty*>(property)) {
            old = *static_cast<const bool*>(oldValue) ? "on" : "off";
            now = p->GetValue() ? "on" : "off";
        } else if (auto* p = dynamic_cast<CColorProperty*>(property)) {
            old = Number(*static_cast<const COLORREF*>(oldValue));
            // A choice without a selection, or a property of another kind, ends up with both texts
            // empty but still gets an entry, so an unexpected notification is not lost.
            now = Number(p->GetColor());
        } else if (const int selection = SelectionOf(property); selection >= 0) {
            old = Number(*static_cast<const int*>(oldValue));
            now = Number(selection);
        }
        // Entries stand in the order of the calls, so a change made inside another listener's call
        // can come before the change that caused it.
        entries.push_back(platform::WideToUtf8(property->GetName().GetString()) + ": " + old + " -> " + now);
    }
    std::vector<std::string> entries;
};

TEST(NumericPluginJournal, ListenersHearEachChangeWithItsOldValue) {
    using Step = std::function<void(CSignalTypePlugin&)>;
    struct Case {
        const char* what;
        std::size_t instance;  // index in AllInstances
        Step prepare;          // before the journal starts
        Step act;
        std::vector<std::string> expected;
        // Put in force after the preparation. Only the last case sets it to 0, which makes
        // UpdateProperties switch the automatic format off.
        std::uint8_t flags = 1;  // the automatic format enabled, applying nothing
    };
    // Takes the automatic range out of play. While it is on, UpdateProperties announces Min and
    // Max even when they stay the same, as the "clamps" case shows with "-10 -> -10".
    auto rangeOff = [](CSignalTypePlugin& p) {
        p.GetAutoRangeProperty()->SetValue(false);
        p.UpdateProperties();
    };
    // The lists must match in full, so an extra notification fails a case just as a missing one
    // does. In the case of the single value 5, both ends are first set to 5 and then Min gives way
    // by one, to 4, so that the range is not empty.
    const Case cases[] = {
        {"clamps", 10 /* REAL */,
         [](CSignalTypePlugin& p) {
             // Each value lies outside one limit: 3 is below the height of 15, 0.5 below the width
             // of 1, 12 above the marker size of 9 and 9 above the accuracy of 7. The setters
             // accept them as they are; the limits are applied in UpdateProperties.
             p.GetHeightProperty()->SetValue(3);
             Get<CFloatProperty>(p, L"Line Width")->SetValue(0.5);
             Get<CFloatProperty>(p, L"Marker Size")->SetValue(12);
             Get<CIntProperty>(p, L"Accuracy")->SetValue(9);
         },
         [](CSignalTypePlugin& p) { p.UpdateProperties(); },
         {"Height: 3 -> 15", "Line Width: 0.5 -> 1", "Marker Size: 12 -> 9", "Accuracy: 9 -> 7",
          "Min: -10 -> -10", "Max: 10 -> 10"}},
        {"values within their limits are left alone", 11 /* DOUBLE */, rangeOff,
         [](CSignalTypePlugin& p) { p.UpdateProperties(); }, {}},
        {"the marker colour follows the line colour silently", 1 /* BYTE */, rangeOff,
         [](CSignalTypePlugin& p) {
             // Both colours start out equal, so the marker has a line colour to follow. Only the
             // line colour may appear in the journal: "#0000FF" is blue, which as a COLORREF is
             // 0xFF0000, or 16711680.
             Get<CColorProperty>(p, L"Line Color")->SetColor(RGB(0, 0, 0));
             Get<CColorProperty>(p, L"Marker Color")->SetColor(RGB(0, 0, 0));
             Get<CColorProperty>(p, L"Line Color")->SetColorText(L"#0000FF");
             p.UpdateProperties();
         },
         {"Line Color: 0 -> 1.67117e+07"}},
        {"number system to hexadecimal groups by bytes", 9 /* DINT */, rangeOff,
         [](CSignalTypePlugin& p) { Get<CTextChoiceProperty>(p, L"Number System")->SetSelection(2); },
         // The plug-in hears first and sets the grouping within its call.
         {"Group Digits: 0 -> 2", "Number System: 1 -> 2"}},
        {"group digits over the limit", 9 /* DINT */, rangeOff,
         [](CSignalTypePlugin& p) {
             // The setter announces 2000 as given, and UpdateProperties then announces the cut to
             // 1024, so a listener hears two changes.
             Get<CIntProperty>(p, L"Group Digits")->SetValue(2000);
             p.UpdateProperties();
         },
         {"Group Digits: 0 -> 2000", "Group Digits: 2000 -> 1024"}},
        {"Min typed above Max gives way", 3 /* WORD */,
         [](CSignalTypePlugin& p) {
             // The automatic range goes off first, so that the 0 and 100 set here are kept by
             // UpdateProperties.
             p.GetAutoRangeProperty()->SetValue(false);
             p.GetMaxProperty()->SetValue(100);
             p.GetMinProperty()->SetValue(0);
             p.UpdateProperties();
         },
         [](CSignalTypePlugin& p) {
             // Min 500 is above Max 100. Max stays as it is and Min becomes Max - 1 = 99.
             p.GetMinProperty()->SetValue(500);
             p.UpdateProperties();
         },
         {"Min: 0 -> 500", "Min: 500 -> 99"}},
        {"automatic range of one value", 3 /* WORD */, [](CSignalTypePlugin&) {},
         [](CSignalTypePlugin& p) { p.SetAutoRange(5, 5); },
         {"Min: 0 -> 5", "Max: 65535 -> 5", "Min: 5 -> 4"}},
        {"automatic format switched off in the options", 0 /* BOOL */,
         [](CSignalTypePlugin& p) { p.GetAutoFormatProperty()->SetValue(true); },
         [](CSignalTypePlugin& p) { p.UpdateProperties(); }, {"Autoformat: on -> off"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginDocument document;
        // The preparation runs with the automatic format enabled, so a case can switch it on
        // before its own flags take effect.
        document.settings.autoFormat.SetBits(1);
        auto plugin = document.Make(AllInstances()[c.instance]);
        c.prepare(*plugin);
        document.settings.autoFormat.SetBits(c.flags);
        Journal journal;
        // Listening starts after the preparation and the change of flags, so the journal holds
        // only what the tested action causes.
        journal.ListenTo(*plugin);
        c.act(*plugin);
        EXPECT_EQ(journal.entries, c.expected);
    }
}

}  // namespace

}  // namespace numeric_plugin_journal_test
