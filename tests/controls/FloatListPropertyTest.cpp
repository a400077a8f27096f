// The float list: its text under the user's locale, its XML, and its dialog
// driven as a user drives it from the grid (typing, Add, Remove, OK, Cancel).
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "controls/CFloatListProperty.h"
#include "platform/user/messagebox.h"
#include "resources/resource.h"
#include "tests/support/TimeZoneAndLocale.h"

namespace float_list_property_test {

using namespace grid_test;

namespace {

// Gives the list its values the way the plug-ins do: from XML.
void Fill(CFloatListProperty& list, std::initializer_list<double> values) {
    // The list element is wrapped in a Root because Load looks for it below the element it is
    // given, not at that element itself.
    DM::XmlString writer(false);
    writer.OpenElement("Root", true);
    writer.OpenElement("FloatListProperty", true);
    for (double v : values)
        writer.WriteDoubleElement("value", v);
    writer.CloseElement(true);
    writer.CloseElement(true);
    // The values reach the list as text, so the tests that compare them exactly also depend on the
    // writer giving enough digits.
    DM::XmlString reader = DM::XmlString::XmlStringFromText(writer.GetText().c_str(), true);
    reader.FindElement("Root", false, true);
    DM::XmlString root = reader.GetElement(true);
    list.Load(root);
}

// A list that is filled on construction and can be made undefined directly. The dialog tests get
// that state from Intersect instead.
class MixableList : public CFloatListProperty {
public:
    MixableList(std::initializer_list<double> values) : CFloatListProperty(L"Reference Lines", L"", false) {
        Fill(*this, values);
    }
    void Undefine() { SetValueDefined(false); }
};

// Relies on GetAt returning false at the first index past the end, which stops the loop without
// needing a count. An empty list gives an empty vector.
std::vector<double> ValuesOf(const CFloatListProperty& list) {
    std::vector<double> values;
    double value = 0;
    for (int i = 0; list.GetAt(i, value); ++i)
        values.push_back(value);
    return values;
}

// Used mostly to show silence: loading, copying a value in and confirming the dialog must all
// leave the count at 0.
class CountingListener : public IPropertyChangeListener {
public:
    int calls = 0;
    void OnPropertyChanged(CProperty*, const void*) override { ++calls; }
};

TEST(FloatListProperty, TextUsesTheLocalesSeparatorsAndBracesEvenWhenUndefined) {
    struct Case {
        const char* locale;
        std::initializer_list<double> values;
        bool defined;
        const wchar_t* text;
    };
    // Where the comma is the decimal sign, a semicolon separates the values, or "1,5, 2" could not
    // be told apart. Numbers are shown with six significant digits, so 1234567.5 becomes
    // 1.23457e+06.
    const Case cases[] = {
        {"C.UTF-8", {1.5, 2, 3}, true, L"{1.5, 2, 3}"},
        {"de_DE.UTF-8", {1.5, 2, 3}, true, L"{1,5; 2; 3}"},
        {"C.UTF-8", {1234567.5, -0.000012345678}, true, L"{1.23457e+06, -1.23457e-05}"},
        {"C.UTF-8", {}, true, L"{}"},
        {"C.UTF-8", {1.5, 2}, false, L"{}"},
    };
    for (const Case& c : cases) {
        ScopedNumericLocale locale(c.locale);
        if (!locale.Available()) {
            // A missing locale counts as a failure, not a skip, but the loop goes on so that the
            // remaining cases still run.
            ADD_FAILURE() << c.locale << " is not installed";
            continue;
        }
        MixableList list(c.values);
        if (!c.defined)
            list.Undefine();
        EXPECT_EQ(std::wstring(list.GetText()), std::wstring(c.text)) << c.locale;
    }
}

TEST(FloatListProperty, GetAtAnswersOnlyInsideTheList) {
    MixableList list({1.5, 2});
    double value = -1;
    // With two entries, 2 is the first index outside. The -1 set beforehand must survive, since a
    // failed call leaves the output untouched.
    for (int outside : {-1, 2, 100}) {
        EXPECT_FALSE(list.GetAt(outside, value)) << outside;
        EXPECT_EQ(value, -1);
    }
    ASSERT_TRUE(list.GetAt(1, value));
    EXPECT_EQ(value, 2);
}

TEST(FloatListProperty, SavedListLoadsBackExactly) {
    // 0.1 has no exact binary form. The saved text carries 17 significant digits, which is enough
    // to bring back the same double, while 1234567.5 and -2 need fewer and show no padding.
    MixableList list({1234567.5, 0.1, -2, 1.23456789012345678});
    DM::XmlString writer(false);
    {
        // Written under a decimal comma, read back under a decimal point.
        ScopedNumericLocale locale("de_DE.UTF-8");
        list.Save(writer);
    }
    EXPECT_NE(writer.GetText().find("<FloatListProperty>\n\t<value>1234567,5</value>\n"
                                    "\t<value>0,10000000000000001</value>\n\t<value>-2</value>\n"),
              std::string::npos)
        << writer.GetText();

    // Loaded from under a parent, as the plug-ins keep it.
    const std::string document = "<Settings>" + writer.GetText() + "</Settings>";
    DM::XmlString reader = DM::XmlString::XmlStringFromText(document.c_str(), true);
    ASSERT_TRUE(reader.FindElement("Settings", false, true));
    DM::XmlString settings = reader.GetElement(true);
    // Starts with other values, so a Load that appended instead of replacing would be noticed.
    MixableList loaded({7, 8, 9});
    loaded.Load(settings);
    EXPECT_EQ(ValuesOf(loaded), ValuesOf(list));
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

TEST(FloatListProperty, LoadReplacesTheListAndCountsAMissingElement) {
    struct Case {
        const char* what;
        const char* xml;  // the content of <Settings>
        std::vector<double> values;
        unsigned errors;
    };
    // An empty element is a valid empty list and counts no error. A missing one also empties the
    // list but counts one error, which shows up at the reader the settings came from.
    const Case cases[] = {
        {"no value children", "<FloatListProperty></FloatListProperty>", {}, 0},
        {"self-closed", "<FloatListProperty/>", {}, 0},
        {"other children are passed over",
         "<FloatListProperty><value>1</value><note>x</note><value>2.5</value></FloatListProperty>", {1, 2.5}, 0},
        {"the first element of that name", "<Other/><FloatListProperty><value>3</value></FloatListProperty>"
                                           "<FloatListProperty><value>4</value></FloatListProperty>", {3}, 0},
        {"no element", "<Other><value>1</value></Other>", {}, 1},
    };
    for (const Case& c : cases) {
        const std::string document = std::string("<Settings>") + c.xml + "</Settings>";
        DM::XmlString reader = DM::XmlString::XmlStringFromText(document.c_str(), true);
        ASSERT_TRUE(reader.FindElement("Settings", false, true));
        DM::XmlString settings = reader.GetElement(true);
        // The old values and the undefined state are there to be checked: the values must go, but
        // the state must stay, because Load does not define the list.
        MixableList list({7, 8});
        list.Undefine();
        CountingListener listener;
        list.AddChangeListener(&listener);
        list.Load(settings);
        EXPECT_EQ(ValuesOf(list), c.values) << c.what;
        EXPECT_EQ(reader.GetErrorCount(), c.errors) << c.what;
        EXPECT_FALSE(list.IsValueDefined()) << c.what;  // left as it was
        EXPECT_EQ(listener.calls, 0) << c.what;
    }
}

TEST(FloatListProperty, EqualOnlyWithTheSameValuesInTheSameOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::initializer_list<double> a;
        std::initializer_list<double> b;
        bool equal;
    };
    // The comparison is by number, not by bits: NaN differs even from itself, while 0.0 and -0.0
    // are equal although their bits differ.
    const Case cases[] = {
        {{1, 2}, {1, 2}, true},       {{}, {}, true},        {{1, 2}, {2, 1}, false},
        {{1, 2}, {1}, false},         {{nan}, {nan}, false}, {{0.0}, {-0.0}, true},
    };
    for (const Case& c : cases) {
        MixableList a(c.a), b(c.b);
        EXPECT_EQ(a.IsValueEqual(b), c.equal) << a.GetText().GetString() << " " << b.GetText().GetString();
    }
    // A copy holds the same values; copying into a list tells nobody.
    MixableList source({1.25, 3, 1e300});
    std::unique_ptr<CProperty> copy(source.CreateCopy());
    EXPECT_TRUE(copy->IsValueEqual(source));
    // Longer than the source, so the copy also has to drop the fourth value.
    MixableList target({5, 6, 7, 8});
    CountingListener listener;
    target.AddChangeListener(&listener);
    target.CopyValueFrom(source);
    EXPECT_EQ(ValuesOf(target), ValuesOf(source));
    EXPECT_EQ(listener.calls, 0);
}

// --- The dialog, opened from the grid -------------------------------------------

std::vector<std::wstring> Entries(HWND dialog) {
    HWND list = ::GetDlgItem(dialog, IDC_FLOAT_LIST_VALUES);
    std::vector<std::wstring> entries;
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // LB_GETTEXTLEN leaves out the terminating null, but LB_GETTEXT writes it. The string gets
        // one extra character for it, which is cut off again below.
        std::wstring text(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
        entries.push_back(text);
    }
    return entries;
}

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

void SetEditText(HWND dialog, const wchar_t* text) {
    ::SetWindowTextW(::GetDlgItem(dialog, IDC_FLOAT_LIST_EDIT), text);
}

// The message is sent, not posted, so the dialog has already handled the click when this returns
// and its state can be checked at once.
void Press(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Put shows a list in the grid, Edit opens its dialog and runs the test's steps in it, and the
// test then compares the property with the notices the grid sent. The tree owns the property, so a
// pointer from Put is good only until the next Put.
class FloatListDialog : public GridFixture {
protected:
    void TearDown() override {
        // The answerer may refer to locals of a test that has already ended, so it goes before the
        // windows are torn down.
        platform::SetMessageBoxAnswerer(nullptr);
        GridFixture::TearDown();
    }

    // Shows a list with the values in row 1 of the grid. An undefined one is
    // what two signals with different lists have in common.
    CFloatListProperty* Put(std::initializer_list<double> values, bool defined = true) {
        auto mine = std::make_unique<CPropertyGroup>(L"G");
        auto* property = new CFloatListProperty(L"Reference Lines", L"", false);
        Fill(*property, values);
        mine->AddProperty(property);
        if (!defined) {
            CPropertyGroup theirs(L"G");
            auto* other = new CFloatListProperty(L"Reference Lines", L"", false);
            // Any value that differs from the caller's will do. The difference is what makes the
            // intersection undefined.
            Fill(*other, {-1});
            theirs.AddProperty(other);
            // Intersect builds a new group, and the reset frees the old one together with its
            // property. The pointer therefore has to be looked up again in the result.
            mine.reset(mine->Intersect(theirs));
            property = static_cast<CFloatListProperty*>(mine->FindProperty(L"Reference Lines"));
            EXPECT_FALSE(property->IsValueDefined());
        }
        // Attached last, so that filling and intersecting cannot add to the count.
        property->AddChangeListener(&listener);
        auto next = std::make_unique<CPropertyTree>();
        next->AddGroup(mine.release());
        // The grid is switched to the new tree before the old one is freed by the assignment
        // below. The other way round, it would still be showing a deleted tree.
        Show(next.get());
        tree = std::move(next);
        // Selects the row, so the next click or key acts on this property. The notices this causes
        // are then dropped, and a test sees only its own.
        Click(NameCell(1));
        parent.notices.clear();
        return property;
    }

    // Opens the dialog by a click on the value; drive runs with the dialog
    // open and returns the button to press at the end.
    void Edit(std::function<int(HWND)> drive) {
        opened = 0;
        platform::SetMessageBoxAnswerer([this, drive](const platform::MessageBoxRequest& request) {
            ++opened;
            // A request without a dialog window is cancelled, so drive is called only with a real
            // window. Both kinds are counted in opened.
            return request.dialog ? drive(request.dialog) : IDCANCEL;
        });
        // The whole dialog runs inside this click. By the time it returns the dialog has closed,
        // so the answerer can be removed and drive may capture the test's locals by reference.
        Click(ValueCell(1));
        platform::SetMessageBoxAnswerer(nullptr);
    }

    // Clicks entry index of the dialog's list as a user does.
    void ClickEntry(HWND dialog, int index) {
        HWND list = ::GetDlgItem(dialog, IDC_FLOAT_LIST_VALUES);
        RECT item{};
        ::SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        // The item rectangle is in the list's client coordinates, while the simulated mouse wants
        // screen coordinates. Five pixels in and half way down lands inside the entry.
        POINT p{item.left + 5, (item.top + item.bottom) / 2};
        ::ClientToScreen(list, &p);
        platform::SimulateMouseMove(p);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, p);
        // The press is handled before the release is queued, as with a real click.
        Pump();
        platform::SimulateMouseButton(platform::MouseButton::Left, false, p);
        Pump();
    }

    // Shared by all the properties a test shows. Declared before the tree, it is destroyed after
    // it, so no property in the tree outlives its listener.
    CountingListener listener;
    std::unique_ptr<CPropertyTree> tree;
    int opened = 0;
};

TEST_F(FloatListDialog, OkKeepsEveryValueExactlyAndTakesTheTypedOne) {
    // Each of these shows as "1.23457" or "1.23457e+06": the text must not
    // stand in for them.
    auto* property = Put({1.23456789, 1.2345679, 1234567.5});
    // 2.5 goes in front of 1234567.5, the first greater value. The other three must come back with
    // all their digits, although two of them look the same in the list.
    Edit([&](HWND d) {
        EXPECT_EQ(TextOf(d), L"Reference Lines");
        EXPECT_EQ(Entries(d), (std::vector<std::wstring>{L"1.23457", L"1.23457", L"1.23457e+06"}));
        EXPECT_FALSE(Enabled(d, IDC_FLOAT_LIST_ADD));
        EXPECT_FALSE(Enabled(d, IDC_FLOAT_LIST_REMOVE));
        // The edit field has the focus: typing enables Add.
        Type(L"2.5");
        EXPECT_EQ(TextOf(::GetDlgItem(d, IDC_FLOAT_LIST_EDIT)), L"2.5");
        EXPECT_TRUE(Enabled(d, IDC_FLOAT_LIST_ADD));
        Press(d, IDC_FLOAT_LIST_ADD);
        EXPECT_EQ(Entries(d), (std::vector<std::wstring>{L"1.23457", L"1.23457", L"2.5", L"1.23457e+06"}));
        // The text stays, selected and focused, to be typed over.
        HWND edit = ::GetDlgItem(d, IDC_FLOAT_LIST_EDIT);
        EXPECT_EQ(::GetFocus(), edit);
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // The text "2.5" has three characters, so 0 to 3 selects all of it.
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 3u);
        return IDOK;
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ValuesOf(*property), (std::vector<double>{1.23456789, 1.2345679, 2.5, 1234567.5}));
    EXPECT_EQ(Codes(), (std::vector<UINT>{OCN_STATECHANGED, OCN_VALUECHANGED}));
    EXPECT_EQ(listener.calls, 0);  // nobody is told; the grid's parent hears of it
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(FloatListDialog, CancelLeavesTheListButTheGridStillHears) {
    auto* property = Put({1, 2});
    Edit([&](HWND d) {
        SetEditText(d, L"3");
        Press(d, IDC_FLOAT_LIST_ADD);
        // The dialog works on values of its own, so this third entry is lost on Cancel.
        EXPECT_EQ(Entries(d).size(), 3u);
        return IDCANCEL;
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ValuesOf(*property), (std::vector<double>{1, 2}));
    // The same codes as after OK: the parent cannot take OCN_VALUECHANGED as proof that the value
    // is different.
    EXPECT_EQ(Codes(), (std::vector<UINT>{OCN_STATECHANGED, OCN_VALUECHANGED}));
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(FloatListDialog, AddPlacesTheValueBeforeTheFirstGreaterEntry) {
    struct Case {
        const char* what;
        const char* locale;
        std::initializer_list<double> start;
        const wchar_t* typed;
        std::vector<double> after;
    };
    // Each case traces the search for the first greater entry. Typing 2 into {1, 2, 3} passes 1
    // and 2 and stops at 3, giving {1, 2, 2, 3}; with no greater entry the value goes last. Text
    // is read as far as it forms a number: "2.5e1x" stops at the x and gives 25, "abc" gives 0.
    const Case cases[] = {
        {"between", "C.UTF-8", {1, 3}, L"2", {1, 2, 3}},
        {"greatest goes last", "C.UTF-8", {1, 3}, L"5", {1, 3, 5}},
        {"into an empty list", "C.UTF-8", {}, L"-4", {-4}},
        // Equal values go after the ones present: in {2, 1} no entry is
        // greater than 2, so the new 2 ends the list.
        {"equal value after the equal ones", "C.UTF-8", {2, 1}, L"2", {2, 1, 2}},
        {"equal in a sorted list", "C.UTF-8", {1, 2, 3}, L"2", {1, 2, 2, 3}},
        // 1.234574 shows as "1.23457"; the kept value, not the text, orders it.
        {"beside an entry that shows rounded", "C.UTF-8", {1.234574}, L"1.234572", {1.234572, 1.234574}},
        {"not a number is 0", "C.UTF-8", {-1, 1}, L"abc", {-1, 0, 1}},
        {"the longest number prefix", "C.UTF-8", {}, L"2.5e1x", {25}},
        {"the locale's decimal comma", "de_DE.UTF-8", {2, 3}, L"2,5", {2, 2.5, 3}},
        {"a point ends the number under a decimal comma", "de_DE.UTF-8", {}, L"2.5", {2}},
    };
    for (const Case& c : cases) {
        // Stays in force until the dialog has closed, because the typed text is read under it.
        ScopedNumericLocale locale(c.locale);
        if (!locale.Available()) {
            ADD_FAILURE() << c.locale << " is not installed";
            continue;
        }
        // Every case gets a new property, and the one from the case before is gone with its tree.
        auto* property = Put(c.start);
        Edit([&](HWND d) {
            SetEditText(d, c.typed);
            Press(d, IDC_FLOAT_LIST_ADD);
            return IDOK;
        });
        EXPECT_EQ(ValuesOf(*property), c.after) << c.what;
    }
}

TEST_F(FloatListDialog, EmptyTextAddsNothing) {
    auto* property = Put({1});
    Edit([&](HWND d) {
        SetEditText(d, L"5");
        EXPECT_TRUE(Enabled(d, IDC_FLOAT_LIST_ADD));
        // Emptying the field after filling it shows that the button follows the text in both
        // directions.
        SetEditText(d, L"");
        EXPECT_FALSE(Enabled(d, IDC_FLOAT_LIST_ADD));
        // Even a command that reaches the dialog without the button adds nothing.
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_FLOAT_LIST_ADD, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d, IDC_FLOAT_LIST_ADD)));
        EXPECT_EQ(Entries(d).size(), 1u);
        return IDOK;
    });
    EXPECT_EQ(ValuesOf(*property), std::vector<double>{1});
}

TEST_F(FloatListDialog, ClickedEntryFillsTheFieldAndRemoveTakesItOut) {
    auto* property = Put({1.5, 1234567.5, 3});
    Edit([&](HWND d) {
        ClickEntry(d, 1);
        // The field gets the rounded text, which stands for 1234570 and not for the stored
        // 1234567.5. Adding it again would not restore the entry.
        EXPECT_EQ(TextOf(::GetDlgItem(d, IDC_FLOAT_LIST_EDIT)), L"1.23457e+06");
        EXPECT_TRUE(Enabled(d, IDC_FLOAT_LIST_ADD));
        EXPECT_TRUE(Enabled(d, IDC_FLOAT_LIST_REMOVE));
        Press(d, IDC_FLOAT_LIST_REMOVE);
        EXPECT_EQ(Entries(d), (std::vector<std::wstring>{L"1.5", L"3"}));
        // Removing the entry leaves nothing selected, so there is nothing more to remove.
        EXPECT_FALSE(Enabled(d, IDC_FLOAT_LIST_REMOVE));
        return IDOK;
    });
    EXPECT_EQ(ValuesOf(*property), (std::vector<double>{1.5, 3}));
}

TEST_F(FloatListDialog, UndefinedListOpensEmptyAndOkDefinesIt) {
    auto* property = Put({4, 5}, false);
    Edit([&](HWND d) {
        EXPECT_TRUE(Entries(d).empty());
        SetEditText(d, L"6");
        Press(d, IDC_FLOAT_LIST_ADD);
        return IDOK;
    });
    EXPECT_TRUE(property->IsValueDefined());
    // Only the typed value is stored. Neither list that went into the intersection comes back.
    EXPECT_EQ(ValuesOf(*property), std::vector<double>{6});
}

TEST_F(FloatListDialog, AnyTypedCharacterOpensTheDialog) {
    auto* property = Put({1});
    int typedOpened = 0;
    // Set here directly, since Edit opens the dialog with a click and this test needs a key. The
    // grid must already have the row selected, which Put sees to.
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        ++typedOpened;
        EXPECT_EQ(Entries(request.dialog), std::vector<std::wstring>{L"1"});
        return IDCANCEL;
    });
    Type(L"x");
    platform::SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(typedOpened, 1);
    EXPECT_EQ(ValuesOf(*property), std::vector<double>{1});
    // Opened by a key, the dialog brings no OCN_STATECHANGED. In the other tests that code comes
    // with the click on the value.
    EXPECT_EQ(Codes(), std::vector<UINT>{OCN_VALUECHANGED});
}

TEST_F(FloatListDialog, UndefinedListDrawsNothing) {
    Put({1.5, 2});
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const int rh = grid.GetRowHeight();
    const int left = grid.GetValueColumnOffset() + 2;
    // The top of row 1, which works out to one row height. With a height of 17, top is 17 and the
    // scan covers y from 18 to 32, leaving out the row's edges where a grid line would count as
    // ink.
    const int top = -1 + rh + 1;
    auto ink = [&] {
        for (int x = left; x < left + 40; ++x)
            for (int y = top + 1; y < top + rh - 1; ++y)
                if (Pixel(x, y) != window)
                    return true;
        return false;
    };
    // The defined list proves that the scanned area really covers the text. Without this, finding
    // no ink below would mean little.
    EXPECT_TRUE(ink());
    CFloatListProperty* undefined = Put({1.5, 2}, false);
    EXPECT_FALSE(ink());
    // The text is still "{}", so an empty cell on screen does not mean an empty GetText.
    EXPECT_EQ(std::wstring(undefined->GetText()), L"{}");
}

}  // namespace

}  // namespace float_list_property_test
