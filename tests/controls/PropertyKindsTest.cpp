// The property kinds edited in the grid: booleans by key and click, integers,
// floats, colours and texts through their editors and text rules, the colour
// dialog, and how each looks when its value is undefined.
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorChooser.h"
#include "controls/CColorProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CStringProperty.h"
#include "platform/commdlg/dialog_answers.h"
#include "tests/support/TimeZoneAndLocale.h"

namespace property_kinds_test {

using namespace grid_test;

namespace {

// A kind whose value can be made undefined, as an intersection of owners
// that disagree makes it.
template <class Kind>
class Mixable : public Kind {
public:
    using Kind::Kind;
    // Clears the defined flag while leaving the stored value in place, which is why tests can
    // expect a boolean to flip from its stored value after this call. The this-> is required: the
    // base class depends on the template parameter, so an unqualified name would not be looked up
    // there.
    void Undefine() { this->SetValueDefined(false); }
};

// Counts notifications and ignores which property sent them and the old value. One instance can
// therefore listen to two properties and sum their calls, as the clamp test does.
class CountingListener : public IPropertyChangeListener {
public:
    int calls = 0;
    void OnPropertyChanged(CProperty*, const void*) override { ++calls; }
};

// A grid showing one property in group "G" (row 1).
class OneProperty : public GridFixture {
protected:
    // Builds a fresh tree around the property, shows it, selects its row and then forgets
    // everything heard so far, so a test sees just the effects of its own actions. It can be
    // called repeatedly within one test. The returned pointer is borrowed: the group owns the
    // property, and it dies when the next call replaces the tree.
    template <class Property>
    Property* Put(Property* property) {
        property->AddChangeListener(&listener);
        auto next = std::make_unique<CPropertyTree>();
        auto* group = new CPropertyGroup(L"G");
        group->AddProperty(property);
        next->AddGroup(group);
        // The grid is switched to the new tree before the old one is released by the assignment
        // below. In the opposite order the grid would still be showing a tree that had just been
        // destroyed.
        Show(next.get());
        tree = std::move(next);
        // Selecting the row here sends notices of its own, so the notices and the listener count
        // are cleared after the click and not before it.
        Click(NameCell(1));
        parent.notices.clear();
        listener.calls = 0;
        return property;
    }

    // Declared before the tree and so destroyed after it: members go in reverse order, and the
    // property inside the tree still holds this listener's address.
    CountingListener listener;
    std::unique_ptr<CPropertyTree> tree;
};

using Kinds = OneProperty;

// Sends one key to a selected boolean for each case. Y and J set yes, N sets no, while space and
// return invert the stored value. Notification depends on whether the value or its defined state
// changes: Y on a defined yes is silent, but Y on an undefined property that stores yes is
// reported, because the property becomes defined.
TEST_F(Kinds, BooleanKeysChangeOnlyWhatTheySay) {
    struct Case {
        bool defined;
        bool value;
        int key;            // virtual key
        const wchar_t* text;  // what it types
        bool after;
        bool notified;  // a listener heard it and the parent got OCN_VALUECHANGED
    };
    const Case cases[] = {
        {true, true, 'Y', L"y", true, false},   // already yes: nothing new
        {false, true, 'Y', L"y", true, true},   // an undefined value is defined
        {false, false, 'J', L"J", true, true},
        {true, false, 'J', L"j", true, true},
        {true, false, 'N', L"n", false, false},
        {false, false, 'N', L"N", false, true},
        {true, true, 'N', L"n", false, true},
        {false, true, VK_SPACE, L" ", false, true},  // the opposite of the stored value
        {true, false, VK_SPACE, L" ", true, true},
        {true, true, VK_RETURN, L"\r", false, true},
        {true, true, VK_BACK, L"\b", true, false},  // an edit-control character: no change
    };
    for (const Case& c : cases) {
        auto* property = Put(new Mixable<CBooleanProperty>(L"Fill", L"", c.value, false));
        // Undefining comes after Put, which has already clicked the row, so the key is the first
        // input the undefined value meets.
        if (!c.defined)
            property->Undefine();
        // The key goes down with the character it types and is released afterwards, with the queue
        // pumped after both halves, so the checks below run once the whole keystroke has been
        // handled.
        platform::SimulateKey(c.key, true, c.text);
        Pump();
        platform::SimulateKey(c.key, false, c.text);
        Pump();
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.defined ? " defined " : " undefined ") << c.value);
        EXPECT_EQ(property->GetValue(), c.after);
        // Holds for the whole table: the cases that start undefined use keys that give the
        // property a value, and the others never lose theirs.
        EXPECT_TRUE(property->IsValueDefined());
        EXPECT_EQ(listener.calls, c.notified ? 1 : 0);
        // No OCN_STATECHANGED is expected, unlike in the click tests, because Put has already
        // selected the row and a key does not select it again.
        EXPECT_EQ(Codes(), c.notified ? std::vector<UINT>{OCN_VALUECHANGED} : std::vector<UINT>{});
        // A boolean is changed in place; no key in the table opens a text editor.
        EXPECT_FALSE(grid.IsEditing());
    }
}

// Clicks on the box or to the right of it. A defined value is inverted, but an undefined one
// becomes yes whatever it stores. This differs from the space key, which turns an undefined
// property storing true into false.
TEST_F(Kinds, BooleanClicksToggleOnTheBoxOnly) {
    struct Case {
        bool defined;
        bool value;
        bool onBox;
        bool after;
        bool notified;
    };
    const Case cases[] = {
        {true, false, true, true, true},
        {true, true, true, false, true},
        {false, false, true, true, true},  // an undefined value becomes yes
        {false, true, true, true, true},
        {true, true, false, true, false},
    };
    for (const Case& c : cases) {
        auto* property = Put(new Mixable<CBooleanProperty>(L"Fill", L"", c.value, false));
        if (!c.defined)
            property->Undefine();
        // Five pixels into the value cell hits the box. The row height plus ten lies to the right
        // of it, where the click selects the row without changing the value.
        Click(ValueCell(1, c.onBox ? 5 : grid.GetRowHeight() + 10));
        EXPECT_EQ(property->GetValue(), c.after);
        // An undefined property becomes defined through the notified click; one that was defined
        // stays so even when the click misses the box.
        EXPECT_EQ(property->IsValueDefined(), c.defined || c.notified);
        EXPECT_EQ(listener.calls, c.notified ? 1 : 0);
        // The click selects the row first.
        const std::vector<UINT> codes = c.notified ? std::vector<UINT>{OCN_STATECHANGED, OCN_VALUECHANGED}
                                                   : std::vector<UINT>{OCN_STATECHANGED};
        EXPECT_EQ(Codes(), codes);
    }
}

// Runs texts through ApplyText without a grid. Parsing stops at the first character that does not
// fit, so "12a3" gives 12, and text without a leading number gives 0. Blank text and text of 39
// characters are refused, while 38 characters are accepted, counting a minus sign but not the
// outer spaces.
TEST(IntegerProperty, CommittedTextIsParsedAsTheKindReadsIt) {
    struct Case {
        std::wstring text;
        const wchar_t* value;  // the text afterwards; null: unchanged and nobody told
    };
    const Case cases[] = {
        {L"12a3", L"12"},
        {L"- 5", L"-5"},
        {L"5-3", L"5"},
        {L"--5", L"0"},  // the second minus ends the parse before any digit
        {L"  -0042  ", L"-42"},
        {L"x", L"0"},
        {L"", nullptr},
        {L"    ", nullptr},
        {std::wstring(39, L'1'), nullptr},  // 39 characters after trimming
        {L" " + std::wstring(38, L'9') + L" ", L"99999999999999999999999999999999999999"},
        {L"-" + std::wstring(37, L'9'), L"-9999999999999999999999999999999999999"},
    };
    for (const Case& c : cases) {
        // Starting from an undefined 7 makes a refusal visible: the property must still be
        // undefined and still store 7, whereas an accepted text would change at least one of the
        // two.
        Mixable<CIntProperty> property(L"Height", L"", 7, false);
        property.Undefine();
        CountingListener listener;
        property.AddChangeListener(&listener);
        property.ApplyText(c.text.c_str());
        if (c.value) {
            // Compared as text because the accepted 38-digit numbers do not fit the 64-bit result
            // of GetValue.
            EXPECT_EQ(property.GetText(), CString(c.value)) << c.text;
            EXPECT_EQ(listener.calls, 1) << c.text;
        } else {
            EXPECT_FALSE(property.IsValueDefined()) << c.text;
            EXPECT_EQ(property.GetValue(), 7) << c.text;
            EXPECT_EQ(listener.calls, 0) << c.text;
        }
    }
}

// The property keeps more digits than GetValue can return. For 2^64 + 1 the low 64 bits are 1, so
// GetValue gives 1 while GetText still shows the full number. The most negative 64-bit value must
// also survive the way in through SetValue and out as text.
TEST(IntegerProperty, ValuesBeyondSixtyFourBitsKeepTheirLowBits) {
    CIntProperty property(L"Height", L"", 0, false);
    property.ApplyText(L"18446744073709551617");  // 2^64 + 1
    EXPECT_EQ(property.GetValue(), 1);
    EXPECT_EQ(property.GetText(), CString(L"18446744073709551617"));
    property.SetValue(std::numeric_limits<LONGLONG>::min());
    EXPECT_EQ(property.GetText(), CString(L"-9223372036854775808"));
}

// Runs the same cases through the integer and the float kind, which must agree. The lower bound is
// tested first: with min 10 and max 1, -3 is below 10 and becomes 10, while 12 is not below 10 but
// exceeds 1 and becomes 1.
TEST(NumberProperties, ClampMovesOutsideValuesToTheNearerBound) {
    struct Case {
        double value;
        double min;
        double max;
        double after;
    };
    const Case cases[] = {
        {5, 1, 10, 5},
        {0, 1, 10, 1},
        {11, 1, 10, 10},
        {-3, 10, 1, 10},  // min above max: below min gives min,
        {12, 10, 1, 1},   // anything else max
        {20, 10, 1, 1},
    };
    for (const Case& c : cases) {
        CountingListener heard;
        CIntProperty integer(L"i", L"", static_cast<LONGLONG>(c.value), false);
        CFloatProperty real(L"f", L"", c.value, false);
        integer.AddChangeListener(&heard);
        real.AddChangeListener(&heard);
        // Clamp reports whether it moved the value, and listeners are told just in that case. The
        // shared listener then counts 2, one call from each property.
        const bool changed = c.after != c.value;
        EXPECT_EQ(integer.Clamp(static_cast<LONGLONG>(c.min), static_cast<LONGLONG>(c.max)), changed);
        EXPECT_EQ(real.Clamp(c.min, c.max), changed);
        EXPECT_EQ(integer.GetValue(), static_cast<LONGLONG>(c.after));
        EXPECT_EQ(real.GetValue(), c.after);
        EXPECT_EQ(heard.calls, changed ? 2 : 0);
    }
    // Comparisons with NaN are false, so neither bound takes hold: the value stays NaN and Clamp
    // reports no change. For the same reason the property does not have the same value as itself.
    CFloatProperty notANumber(L"f", L"", std::nan(""), false);
    EXPECT_FALSE(notANumber.Clamp(0, 1));
    EXPECT_TRUE(std::isnan(notANumber.GetValue()));
    EXPECT_FALSE(notANumber.HasSameValue(notANumber));
}

// Both display and parsing use the decimal separator of the current numeric locale. A foreign
// separator ends the number: "2,5" reads as 2 in the C locale, and "3.75" reads as 3 in the German
// one.
TEST(FloatProperty, TextFollowsTheUsersLocale) {
    struct Case {
        const char* locale;
        double value;
        const wchar_t* shown;
        const wchar_t* typed;
        double read;
    };
    const Case cases[] = {
        {"C.UTF-8", 1.5, L"1.5", L"2,5", 2},
        {"C.UTF-8", 0.1, L"0.1", L" -4.25e1 ", -42.5},
        {"C.UTF-8", 1e20, L"1e+20", L"abc", 0},  // no number at all: 0
        {"de_DE.UTF-8", 1.5, L"1,5", L"2,5", 2.5},
        {"de_DE.UTF-8", -0.25, L"-0,25", L"3.75", 3},
    };
    for (const Case& c : cases) {
        // The locale has to be in force before the property is built and stay so through GetText
        // and ApplyText, so the guard lives for the whole loop body.
        ScopedNumericLocale locale(c.locale);
        // GTEST_SKIP leaves the whole test, not just this case. The C locale cases come first in
        // the table and have been checked by the time a missing German locale ends the run.
        if (!locale.Available())
            GTEST_SKIP() << "locale " << c.locale << " is not installed (scripts/install-deps makes it)";
        CFloatProperty property(L"Width", L"", c.value, false);
        CountingListener listener;
        property.AddChangeListener(&listener);
        EXPECT_EQ(property.GetText(), CString(c.shown)) << c.locale;
        property.ApplyText(c.typed);
        EXPECT_EQ(property.GetValue(), c.read) << c.locale << " " << CStringA(c.typed).GetString();
        EXPECT_EQ(listener.calls, 1);
        // Blank text is ignored rather than read as 0, so the count stays at the one call from the
        // text before it. "abc", in contrast, does become 0 and is reported.
        property.ApplyText(L"  ");
        EXPECT_EQ(listener.calls, 1);
    }
}

// COLORREF keeps red in its lowest byte, while the text puts red first, so the bytes must be
// swapped on the way in and out. When the number is too long its low 24 bits count: 1234567 leaves
// 234567, and both the saturated 7FFFFFFF and -1 leave FFFFFF, which is white.
TEST(ColorProperty, HexadecimalTextReadsRedFirst) {
    struct Case {
        const wchar_t* text;
        COLORREF color;
    };
    const Case cases[] = {
        {L"00FF00", RGB(0, 255, 0)},
        {L"#00FF00", RGB(0, 255, 0)},
        {L"ff0000", RGB(255, 0, 0)},
        {L"#123456", RGB(0x12, 0x34, 0x56)},
        {L"1234567", RGB(0x23, 0x45, 0x67)},     // seven digits: the low 24 bits
        {L"#123456789", RGB(255, 255, 255)},   // saturates at 0x7FFFFFFF
        {L"-1", RGB(255, 255, 255)},
        {L"0x0000ff", RGB(0, 0, 255)},
        {L"zz", RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Mixable<CColorProperty> property(L"Line Color", L"", RGB(1, 2, 3), false);
        property.Undefine();
        CountingListener listener;
        property.AddChangeListener(&listener);
        // The added blanks check that the text is trimmed before the leading # or the digits are
        // read.
        property.ApplyText(CString(L"  ") + c.text + L" ");
        EXPECT_EQ(property.GetColor(), c.color) << c.text;
        EXPECT_TRUE(property.IsValueDefined());
        EXPECT_EQ(listener.calls, 1);
    }
    CColorProperty property(L"Line Color", L"", RGB(0x12, 0x34, 0x56), false);
    EXPECT_EQ(property.GetText(), CString(L"#123456"));
    CountingListener listener;
    property.AddChangeListener(&listener);
    // SetColor changes the colour without telling listeners, whereas ApplyText notifies. Code that
    // needs the notification cannot rely on the setter.
    property.SetColor(RGB(1, 1, 1));  // silent
    property.ApplyText(L"   ");       // nothing
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(property.GetColor(), RGB(1, 1, 1));
}

// Clicks the swatch and lets a callback play the user of the colour dialog. A confirmed colour is
// stored, defines the value and notifies once; a cancel leaves both colour and defined state
// alone.
TEST_F(Kinds, TheColourDialogAnswersAClickOnTheSwatch) {
    struct Case {
        bool defined;
        bool ok;
        COLORREF after;
    };
    const Case cases[] = {
        {true, true, RGB(10, 20, 30)},
        {true, false, RGB(200, 100, 50)},
        {false, false, RGB(200, 100, 50)},  // a cancel keeps the mixed value
        {false, true, RGB(10, 20, 30)},
    };
    for (const Case& c : cases) {
        auto* property = Put(new Mixable<CColorProperty>(L"Line Color", L"", RGB(200, 100, 50), false));
        if (!c.defined)
            property->Undefine();
        std::vector<platform::ColorDialogRequest> asked;
        // The request is recorded before the callback changes it, so the checks below see the
        // colour the dialog was opened with. The callback also writes a colour and a custom colour
        // when it is about to report a cancel.
        platform::SetColorDialogAnswerer([&](platform::ColorDialogRequest& request) {
            asked.push_back(request);
            request.color = RGB(10, 20, 30);
            request.customColors[3] = RGB(1, 2, 3);
            return c.ok;
        });
        Click(ValueCell(1, 5));
        // The callback captures locals of this loop pass by reference, so it must be removed
        // before they go out of scope.
        platform::SetColorDialogAnswerer(nullptr);
        ASSERT_EQ(asked.size(), 1u);
        // The dialog starts from the stored colour even when the value is undefined; CC_RGBINIT is
        // the flag that makes it use that colour.
        EXPECT_EQ(asked[0].color, RGB(200, 100, 50));
        EXPECT_TRUE(asked[0].flags & CC_RGBINIT);
        EXPECT_EQ(property->GetColor(), c.after);
        EXPECT_EQ(property->IsValueDefined(), c.defined || c.ok);
        EXPECT_EQ(listener.calls, c.ok ? 1 : 0);
        // Also after a cancel the grid hears that the edit is over.
        EXPECT_EQ(Codes(), (std::vector<UINT>{OCN_STATECHANGED, OCN_VALUECHANGED}));
        EXPECT_FALSE(grid.IsEditing());
        // Custom colours are kept even after a cancel. They are shared beyond the single property,
        // so the next line puts the entry back to white; otherwise a later pass could succeed on a
        // leftover.
        EXPECT_EQ(CColorChooser::GetCustomColors()[3], RGB(1, 2, 3));
        CColorChooser::GetCustomColors()[3] = RGB(255, 255, 255);
    }
    EXPECT_EQ(CColorChooser::GetCustomColorsSize(), 64);
}

TEST_F(Kinds, AClickRightOfTheSwatchEditsTheColourText) {
    auto* property = Put(new CColorProperty(L"Line Color", L"", RGB(1, 2, 3), false));
    // The row height plus twenty lies past the swatch, so the click opens the text editor and not
    // the dialog.
    Click(ValueCell(1, grid.GetRowHeight() + 20));
    ASSERT_NE(Editor(), nullptr);
    Type(L"#00FF00z");  // "z" is refused
    Key(VK_RETURN);
    EXPECT_EQ(property->GetColor(), RGB(0, 255, 0));
    EXPECT_EQ(listener.calls, 1);
    // The first notice comes from the click that selects the row, the second from committing the
    // text with return.
    EXPECT_EQ(Codes(), (std::vector<UINT>{OCN_STATECHANGED, OCN_VALUECHANGED}));
}

// Opens the editor on an undefined text in two ways and leaves it in two ways. Merely looking, by
// a click and a change of focus, keeps the value undefined, while return defines it even when
// nothing was typed. A typed character defines the value as soon as it opens the editor, and the
// listener hears none of this.
TEST_F(Kinds, ATextPropertyNeverNotifiesAndKeepsAnUntouchedMixedValue) {
    struct Case {
        const char* what;
        bool click;            // else a typed character opens the editor
        const wchar_t* typed;  // after the editor is open
        bool leaveByEnter;     // else the focus moves away
        bool defined;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"click, leave untouched", true, L"", false, false, L""},
        {"click, type, leave", true, L"ab", false, true, L"ab"},
        {"click, enter", true, L"", true, true, L""},
        {"type: defined at once", false, L"", false, true, L"q"},
        {"type, enter: trimmed", false, L" x ", true, true, L"q x"},
        {"only spaces", true, L"   ", true, true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* property = Put(new Mixable<CStringProperty>(L"Comment", L"", L"old", false));
        property->Undefine();
        if (c.click)
            Click(ValueCell(1));
        else
            Type(L"q");
        ASSERT_NE(Editor(), nullptr);
        // The text is added to whatever opened the editor: after "q", typing " x " makes "q x ",
        // which return trims to "q x".
        Type(c.typed);
        if (c.leaveByEnter)
            Key(VK_RETURN);
        else
            parent.SetFocus();
        Pump();
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(property->IsValueDefined(), c.defined);
        EXPECT_EQ(property->GetValue(), CString(c.text));
        EXPECT_EQ(listener.calls, 0);
    }
    CStringProperty text(L"Comment", L"", L"a", false), other(L"Comment", L"", L"B", false);
    text.AddChangeListener(&listener);
    text.SetValue(L"b");
    // Neither the setter nor copying from another property notifies. The copy brings in "B", which
    // the comparison below must tell apart from "b", so equality is case-sensitive.
    text.CopyValueFrom(other);
    EXPECT_EQ(text.GetValue(), CString(L"B"));
    EXPECT_FALSE(text.IsValueEqual(CStringProperty(L"", L"", L"b", false)));
    EXPECT_EQ(listener.calls, 0);
}

// Each property stores a real value before it is undefined, so the empty text must come from the
// undefined state and not from an empty value.
TEST(UndefinedValues, HaveNoText) {
    Mixable<CBooleanProperty> boolean(L"b", L"", true, false);
    Mixable<CIntProperty> integer(L"i", L"", 1, false);
    Mixable<CFloatProperty> real(L"f", L"", 1, false);
    Mixable<CColorProperty> color(L"c", L"", 1, false);
    Mixable<CStringProperty> text(L"t", L"", L"x", false);
    boolean.Undefine();
    integer.Undefine();
    real.Undefine();
    color.Undefine();
    text.Undefine();
    for (CProperty* property : std::vector<CProperty*>{&boolean, &integer, &real, &color, &text})
        EXPECT_EQ(property->GetText(), CString()) << CStringA(property->GetName()).GetString();
    Mixable<CBooleanProperty> yes(L"b", L"", true, false), no(L"b", L"", false, false);
    EXPECT_EQ(yes.GetText(), CString(L"Yes"));
    EXPECT_EQ(no.GetText(), CString(L"No"));
}

// Reads pixels from the painted grid, first with a defined red and then undefined. The outline
// must survive while the fill and the text disappear.
TEST_F(Kinds, AnUndefinedColourShowsAnEmptySwatchAndNoText) {
    auto* property = Put(new Mixable<CColorProperty>(L"Line Color", L"", RGB(255, 0, 0), false));
    const int rh = grid.GetRowHeight();
    const int left = grid.GetValueColumnOffset() + 1;
    const int top = -1 + rh + 1;  // the value cell of row 1
    const int height = rh;        // value cell height
    // The swatch spans from 4 to the cell height, measured from the left edge, so its middle is
    // the mean of the two. With a row height of 20 the point lies 12 to the right of and 10 below
    // the cell's corner.
    const CPoint swatch(left + (4 + height) / 2, top + height / 2);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(Pixel(swatch.x, swatch.y), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(left + 4, swatch.y), RGB(0, 0, 0));  // the outline
    // Looks for any pixel that differs from the window background in a 35-pixel strip beyond the
    // swatch, which detects text without depending on the font. The top and bottom pixel lines of
    // the cell are left out.
    auto inkRightOfSwatch = [&] {
        for (int x = left + height + 5; x < left + height + 40; ++x)
            for (int y = top + 1; y < top + height - 1; ++y)
                if (Pixel(x, y) != window)
                    return true;
        return false;
    };
    // Finding ink while the colour is defined shows that the strip covers the text; without this
    // check the final negative result would prove nothing.
    EXPECT_TRUE(inkRightOfSwatch());
    property->Undefine();
    // The property was changed directly and not through the grid, so the repaint has to be
    // requested here.
    grid.Invalidate();
    EXPECT_EQ(Pixel(swatch.x, swatch.y), window);
    EXPECT_EQ(Pixel(left + 4, swatch.y), RGB(0, 0, 0));
    EXPECT_FALSE(inkRightOfSwatch());
}

}  // namespace

}  // namespace property_kinds_test
