// The options sheet's Presentation page and the name-shortening dialog, run
// modally and driven through their messages: loading and storing the view
// settings, the control states, applying, the dialog's preview and the
// separator it refuses, and a picture of the page.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/COrvalenApp.h"
#include "app/settings/CProgramSettingsPropertySheet.h"
#include "app/settings/CSignalNameShorteningDlg.h"
#include "app/settings/CVisOptionPage.h"
#include "controls/CPropertyCtrl.h"
#include "foundation/StringTable.h"
#include "foundation/TimeStamp.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/user/messagebox.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "tests/app/ProgramProfile.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/views/PictureFile.h"

namespace vis_option_page_test {

namespace {

// Puts the whole group into one string, so two states can be compared in a single check: once
// before the page loads the settings and once after it has stored them.
std::string Text(vis::Settings& settings) {
    DM::XmlString writer(false);
    settings.WriteToFile(writer);
    return writer.GetText();
}

// Reads at most 255 characters into a zeroed buffer, so longer text comes back cut and a window
// without text gives an empty string.
std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 255);
    return text;
}

// Keeps the hint of each OnUpdate in the order received, so a test sees which hint came and how
// often. OnDraw is here because CView leaves it pure virtual.
class CHintView : public CView {
public:
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

class CPlainDoc : public CDocument {
    DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

// Rows of the rectangle that hold ink (a pixel far from the row's left
// interior colour), counted as runs: the text lines drawn there.
int TextLines(CDC& dc, const CRect& rect) {
    // Adds the differences of the three channels, so it runs from 0 to 765. Against white, a grey
    // of 200 is 3 * 55 = 165 away and counts as ink at the limit of 120; a grey of 225 is 90 away
    // and does not.
    auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    int lines = 0;
    bool inLine = false;
    for (int y = rect.top + 2; y < rect.bottom - 2; ++y) {
        const COLORREF background = dc.GetPixel(rect.left + 2, y);
        bool ink = false;
        for (int x = rect.left + 2; x < rect.right - 2 && !ink; ++x)
            ink = distance(dc.GetPixel(x, y), background) > 120;
        // A line is counted where ink follows a clear row. Ink in rows 5 to 12 and 20 to 27 gives
        // 2; two lines that touch without a clear row between them would give 1.
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

// Run opens the sheet modally, and the answerer installed in SetUp is called from inside it with
// the dialog's window; there it calls the test's drive. When that drive opens the shortening
// dialog, the answerer is entered a second time and hands over to m_dialogDrive. Page, Control and
// the helpers built on them work through the sheet member, so they can be used just while a drive
// is running.
class VisOptionPage : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        m_app.SetRegistryKey(L"Vantreol");
        m_app.Profile().SetProfileName(L"Orvalen viewer");
        // Dialogs are told apart by their order: while m_sheetWindow is null, the first dialog is
        // the sheet, and a different window after that is the shortening dialog. The return value
        // is the button the dialog ends with.
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& r) {
            if (!r.dialog)
                return IDOK;
            if (m_sheetWindow && r.dialog != m_sheetWindow) {  // the shortening dialog
                test::PumpMessages();
                return m_dialogDrive ? m_dialogDrive(r.dialog) : IDCANCEL;
            }
            m_sheetWindow = r.dialog;
            test::PumpMessages();
            if (m_drive)
                m_drive();
            // Whatever the drive did, the sheet ends with Cancel, so a test that wants values kept
            // must store or apply them itself.
            return IDCANCEL;
        });
        Vis().Reset();
    }
    // The answerer captures this fixture, so it must go before the fixture does. The settings
    // object is shared, so the copy taken at construction is put back for the tests that follow.
    void TearDown() override {
        platform::SetMessageBoxAnswerer(nullptr);
        *app::ProgramSettings::Instance() = m_saved;
        test::PumpMessages();
        GraphEx_Exit();
    }

    // Clears m_sheetWindow before DoModal, because a handle left from an earlier run would make
    // the answerer take the new sheet for the shortening dialog. DoModal returns once the drive is
    // done, and the sheet is destroyed before Run returns.
    void Run(std::function<void()> drive) {
        m_drive = std::move(drive);
        m_sheetWindow = nullptr;
        sheet = std::make_unique<CProgramSettingsPropertySheet>(nullptr, 1);
        sheet->DoModal();
        sheet.reset();
        m_drive = nullptr;
    }
    vis::Settings& Vis() { return app::ProgramSettings::Instance()->GetVisSettings(); }
    // The cast must succeed: the page under test has to stay at index 1, the index at which Run
    // also opens the sheet.
    CVisOptionPage& Page() { return *dynamic_cast<CVisOptionPage*>(sheet->GetPage(1)); }
    HWND Control(int id) { return ::GetDlgItem(Page().m_hWnd, id); }
    bool Checked(int id) { return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int id) { return ::IsWindowEnabled(Control(id)) != FALSE; }
    int Selection(int id) { return static_cast<int>(::SendMessageW(Control(id), CB_GETCURSEL, 0, 0)); }
    void Click(int id) {
        ::SendMessageW(Control(id), BM_CLICK, 0, 0);
        test::PumpMessages();
    }
    // CB_SETCURSEL changes the selection without telling the parent, so CBN_SELCHANGE is sent by
    // hand; without it the page would not learn of the new choice.
    void Choose(int id, int item) {
        ::SendMessageW(Control(id), CB_SETCURSEL, item, 0);
        ::SendMessageW(Page().m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Control(id)));
        test::PumpMessages();
    }
    // CB_GETLBTEXT copies the entry without being told the buffer's size, so entries must stay
    // below 128 characters. An item out of range leaves the text empty.
    std::wstring Item(int id, int item) {
        wchar_t text[128] = {};
        ::SendMessageW(Control(id), CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
        return text;
    }

    COrvalenApp m_app;
    std::unique_ptr<CProgramSettingsPropertySheet> sheet;
    HWND m_sheetWindow = nullptr;
    std::function<int(HWND)> m_dialogDrive;  // answers the shortening dialog

private:
    app::ProgramSettings m_saved{*app::ProgramSettings::Instance()};
    std::function<void()> m_drive;
};

// Takes each set of values through the page and back: set, written out as text, loaded into the
// controls, stored over a reset group and compared with the first text. One open sheet serves the
// whole table, so LoadFromSettings must overwrite what the case before left in the controls.
TEST_F(VisOptionPage, LoadsEveryValueIntoItsControlsAndStoresItBack) {
    struct Case {
        const char* name;
        std::function<void(vis::Settings&)> set;
        std::vector<int> checked;    // check boxes and radio buttons ticked
        std::vector<int> unchecked;
        int labelKind;               // selection of 1167
        // Equals the format's index less firstFormat: the relative format 13 in a list that starts
        // at 8 is item 13 - 8 = 5.
        int formatItem;              // selection of 1170
        int firstFormat;             // the pattern index of 1170's first item
    };
    const Case cases[] = {
        {"defaults", [](vis::Settings&) {},
         {IDC_AUTO_FORMAT, IDC_AUTO_FORMAT_COLOR, IDC_AUTO_FORMAT_LINE, IDC_ABSOLUTE_TIME, IDC_RED_CURSOR_COLUMN,
          IDC_BLUE_CURSOR_COLUMN, IDC_LAST_SAMPLE_COLUMN},
         {IDC_AUTO_FORMAT_MARKER, IDC_RELATIVE_TIME, IDC_LABEL_COLUMN, IDC_UNIT_COLUMN, IDC_CURVE_COLOR_VALUES,
          IDC_COMPACT_GRAPH_VIEW},
         0, 1, 0},
        {"auto-format bits 0x0A, compact",
         [](vis::Settings& s) {
             // 0x0A is 2 + 8, the bits of colour and marker. The main box stays clear, so the
             // parts must load their ticks even when automatic formatting as a whole is off.
             s.SetAutoFormat(AutoFormatFlags(0x0A));
             s.SetCompactGraphView(true);
         },
         {IDC_AUTO_FORMAT_COLOR, IDC_AUTO_FORMAT_MARKER, IDC_COMPACT_GRAPH_VIEW},
         {IDC_AUTO_FORMAT, IDC_AUTO_FORMAT_LINE}, 0, 1, 0},
        {"label bar 3: comment", [](vis::Settings& s) { s.SetLabelBar(3); }, {IDC_LABEL_COLUMN}, {}, 2, 1, 0},
        {"relative time, remembered 2 and 13",
         [](vis::Settings& s) { s.SetTimeFormats(true, 2, 13); }, {IDC_RELATIVE_TIME}, {IDC_ABSOLUTE_TIME}, 0, 5, 8},
        {"sample bar flags",
         [](vis::Settings& s) {
             s.SetRedCurSampleBar(false);
             s.SetLastSampleBar(false);
             s.SetUnitBar(true);
             s.SetCurveColorValues(true);
         },
         {IDC_BLUE_CURSOR_COLUMN, IDC_UNIT_COLUMN, IDC_CURVE_COLOR_VALUES},
         {IDC_RED_CURSOR_COLUMN, IDC_LAST_SAMPLE_COLUMN}, 0, 1, 0},
        {"labels and rules",
         [](vis::Settings& s) {
             s.SetPrimaryHdrText(vis::Settings::kLabelComment);
             s.SetSecondaryHdrText(vis::Settings::kLabelNone);
             s.SetSymbolShortening({true, L'.', 1, false});
             s.SetNameShortening({true, L'/', 0, true});
         },
         {}, {}, 0, 1, 0},
    };
    const CString letters = LoadText(IDS_TIME_LAYOUT_LETTERS);
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Vis().Reset();
            c.set(Vis());
            // Taken before the page touches anything. The two formats are read on their own as
            // well, because the page must also give back the one for the time line not in use.
            const std::string stored = Text(Vis());
            const int absolute = Vis().GetStoredFormat(false);
            const int relative = Vis().GetStoredFormat(true);
            Page().LoadFromSettings();
            for (int id : c.checked)
                EXPECT_TRUE(Checked(id)) << id;
            for (int id : c.unchecked)
                EXPECT_FALSE(Checked(id)) << id;
            EXPECT_EQ(Selection(IDC_LABEL_COLUMN_KIND), c.labelKind);
            EXPECT_EQ(Selection(IDC_PRIMARY_LABEL), Vis().GetPrimaryHdrText());
            EXPECT_EQ(Selection(IDC_SECONDARY_LABEL), Vis().GetSecondaryHdrText());
            EXPECT_EQ(Selection(IDC_TIME_FORMAT_LIST), c.formatItem);
            EXPECT_EQ(Item(IDC_TIME_FORMAT_LIST, 0),
                      CTimeStamp::GetFormatLayout(Vis().GetAbsoluteTimePattern(c.firstFormat).c_str(), letters)
                          .GetString());
            // Stored into a reset group, the page gives back every value.
            Vis().Reset();
            // A value that the page failed to store would stay at its default and make the texts
            // differ, unless the case uses that default.
            Page().SaveToSettings();
            EXPECT_EQ(Text(Vis()), stored);
            EXPECT_EQ(Vis().GetStoredFormat(false), absolute);
            EXPECT_EQ(Vis().GetStoredFormat(true), relative);
            EXPECT_EQ(Page().GetSymbolRule(), Vis().GetSymbolShortening());
        }

        // The label column cleared stores 0; ticked again with "Comment", 3.
        Vis().Reset();
        // The value 1 ticks the column with item 0 of its list, so the first click unticks it and
        // 0 is stored. Ticked again with item 2, the column gives 2 + 1 = 3.
        Vis().SetLabelBar(1);
        Page().LoadFromSettings();
        Click(IDC_LABEL_COLUMN);
        EXPECT_FALSE(Enabled(IDC_LABEL_COLUMN_KIND));
        Page().SaveToSettings();
        EXPECT_EQ(Vis().GetLabelBar(), 0);
        Click(IDC_LABEL_COLUMN);
        Choose(IDC_LABEL_COLUMN_KIND, 2);
        Page().SaveToSettings();
        EXPECT_EQ(Vis().GetLabelBar(), 3);

        // Relative time lists the relative formats at the remembered one; a
        // millisecond format there gives the absolute format milliseconds.
        Vis().Reset();
        Vis().SetTimeFormats(false, 2, 15);
        Page().LoadFromSettings();
        Click(IDC_RELATIVE_TIME);
        // The remembered relative format 15 less the list's first index 8.
        EXPECT_EQ(Selection(IDC_TIME_FORMAT_LIST), 7);
        Choose(IDC_TIME_FORMAT_LIST, 1);  // format 9
        Click(IDC_ABSOLUTE_TIME);
        EXPECT_EQ(Selection(IDC_TIME_FORMAT_LIST), 1);  // format 1: 2 with millisecond precision
        Page().SaveToSettings();
        EXPECT_FALSE(Vis().IsRelativeTime());
        // Both formats come back although one list shows them in turn: the absolute one is now 1,
        // the relative one 8 + 1 = 9. The page must therefore remember the format of the time line
        // not shown.
        EXPECT_EQ(Vis().GetTimeFormat(), 1);
        EXPECT_EQ(Vis().GetStoredFormat(true), 9);
    });
}

// In this table a rule button is enabled for labels 0 and 1 and disabled for 2, 3 and 4, and the
// two buttons follow their own lists independently. The kind list follows the label column's box,
// and the three format boxes follow the main one.
TEST_F(VisOptionPage, ControlStatesFollowTheLabelsTheColumnAndAutoFormatting) {
    struct Case {
        int primary, secondary;
        bool labelColumn, autoFormat;
        bool primaryRule, secondaryRule;
    };
    const Case cases[] = {
        {0, 1, false, true, true, true},   {1, 0, true, false, true, true},  {2, 4, true, true, false, false},
        {0, 3, false, false, true, false}, {2, 1, true, true, false, true},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.primary << "/" << c.secondary);
            Choose(IDC_PRIMARY_LABEL, c.primary);
            Choose(IDC_SECONDARY_LABEL, c.secondary);
            // A click toggles, so it is sent just when the state left by the case before differs
            // from the wanted one.
            if (Checked(IDC_LABEL_COLUMN) != c.labelColumn)
                Click(IDC_LABEL_COLUMN);
            if (Checked(IDC_AUTO_FORMAT) != c.autoFormat)
                Click(IDC_AUTO_FORMAT);
            EXPECT_EQ(Enabled(IDC_PRIMARY_RULE), c.primaryRule);
            EXPECT_EQ(Enabled(IDC_SECONDARY_RULE), c.secondaryRule);
            EXPECT_EQ(Enabled(IDC_LABEL_COLUMN_KIND), c.labelColumn);
            for (int id : {IDC_AUTO_FORMAT_COLOR, IDC_AUTO_FORMAT_LINE, IDC_AUTO_FORMAT_MARKER})
                EXPECT_EQ(Enabled(id), c.autoFormat) << id;
        }
        // A reloaded page refreshes its states at once.
        Vis().Reset();
        // Loading sets the controls from code, without the notifications that Click and Choose
        // bring about, so the page must bring the enabled states up to date itself.
        Vis().SetSecondaryHdrText(vis::Settings::kLabelNone);
        Vis().SetAutoFormat(AutoFormatFlags(0));
        Page().LoadFromSettings();
        EXPECT_FALSE(Enabled(IDC_SECONDARY_RULE));
        EXPECT_FALSE(Enabled(IDC_AUTO_FORMAT_COLOR));
    });
}

// The format list shows its widest entry whole, closed (the field beside
// its arrow) and dropped, for either time line; its label stands apart from
// it and clear of the radio button on its line.
TEST_F(VisOptionPage, TheFormatListShowsItsWidestEntryWholeClosedAndDropped) {
    Run([&] {
        const auto rectOf = [&](HWND control) {
            CRect r;
            ::GetWindowRect(control, &r);
            CWnd::FromHandle(Page().m_hWnd)->ScreenToClient(&r);
            return r;
        };
        // Finds the label as the sibling just before the list in the window order; the text check
        // ends the test if another control has come between.
        const HWND label = ::GetWindow(Control(IDC_TIME_FORMAT_LIST), GW_HWNDPREV);
        ASSERT_EQ(WindowText(label), L"&Format:");
        const CRect labelRect = rectOf(label);
        // A new device context holds the default font, so the control's own font is selected
        // before measuring, and the old one is put back before the context goes.
        CClientDC labelDc(CWnd::FromHandle(label));
        CFont* labelOld = labelDc.SelectObject(
            CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0))));
        EXPECT_GE(labelRect.Width(), labelDc.GetTextExtent(L"Format:").cx);
        labelDc.SelectObject(labelOld);
        EXPECT_GE(rectOf(Control(IDC_TIME_FORMAT_LIST)).left - labelRect.right, 4) << "a gap before the box";
        EXPECT_LE(rectOf(Control(IDC_ABSOLUTE_TIME)).right, labelRect.left);
        for (int line : {IDC_ABSOLUTE_TIME, IDC_RELATIVE_TIME}) {
            SCOPED_TRACE(line);
            Click(line);
            const HWND combo = Control(IDC_TIME_FORMAT_LIST);
            CClientDC dc(CWnd::FromHandle(combo));
            CFont* old = dc.SelectObject(
                CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(combo, WM_GETFONT, 0, 0))));
            int widest = 0;
            const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i)
                widest = std::max(
                    widest, static_cast<int>(dc.GetTextExtent(Item(IDC_TIME_FORMAT_LIST, i).c_str()).cx));
            dc.SelectObject(old);
            COMBOBOXINFO info{};
            info.cbSize = sizeof(info);
            ASSERT_TRUE(::SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
            EXPECT_GE(info.rcItem.right - info.rcItem.left, widest + 2) << "the closed field, its text 2 px in";

            ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
            test::PumpMessages();
            // The client area leaves out the list's border, so this is the room the text really
            // has.
            RECT list{};
            ::GetClientRect(info.hwndList, &list);
            EXPECT_GE(list.right - list.left, widest + 4) << "the text and room beside it";
            ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
            test::PumpMessages();
        }
    });
}

TEST_F(VisOptionPage, ApplyClearsALoneAutoFormatUpdatesEveryDocumentAndTellsTheToolBoxes) {
    auto* docTemplate =
        new CMultiDocTemplate(IDR_ORVALENTYPE, RUNTIME_CLASS(CPlainDoc), RUNTIME_CLASS(CFrameWnd), nullptr);
    // From here on the application owns the template. It outlives the test body, so the documents
    // on the stack must leave the template before the body ends.
    m_app.AddDocTemplate(docTemplate);
    CPlainDoc first, second;
    CHintView views[2];
    // A document closes itself when its last view is removed, and then deletes itself if this flag
    // is set, which an object on the stack must not do.
    first.m_bAutoDelete = second.m_bAutoDelete = FALSE;  // on the stack
    docTemplate->AddDocument(&first);
    docTemplate->AddDocument(&second);
    first.AddView(&views[0]);
    second.AddView(&views[1]);
    test::RecordingToolBoxHub hub;
    CRegistryProfile profile = ProgramProfile();

    Run([&] {
        // The marker box is off by default, so colour and line are the two parts left to untick.
        for (int id : {IDC_AUTO_FORMAT_COLOR, IDC_AUTO_FORMAT_LINE})
            Click(id);  // off: "Format automatically" stays ticked alone
        Click(IDC_UNIT_COLUMN);
        ASSERT_TRUE(Checked(IDC_AUTO_FORMAT));
        sheet->PressButton(PSBTN_APPLYNOW);
        test::PumpMessages();
        // With no part left, the page turns the main box off as well and disables its parts; the
        // settings get 0 and not the lone main bit.
        EXPECT_FALSE(Checked(IDC_AUTO_FORMAT));
        EXPECT_FALSE(Enabled(IDC_AUTO_FORMAT_COLOR));
    });
    EXPECT_EQ(Vis().GetAutoFormat().GetBits(), 0);
    EXPECT_TRUE(Vis().GetUnitBar());
    // The fallback values 7 and 0 differ from the expected 0 and 1, so an entry that was never
    // written fails here.
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"AutoFormat", 7), 0u);
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"UnitBar", 0), 1u);
    for (CHintView& view : views)
        EXPECT_EQ(view.hints, std::vector<LPARAM>{10});
    const std::vector<test::RecordingToolBoxHub::Notification> expected = {{3000, nullptr, false},
                                                                          {3005, nullptr, false}};
    EXPECT_EQ(hub.notifications, expected);

    first.RemoveView(&views[0]);
    second.RemoveView(&views[1]);
    docTemplate->RemoveDocument(&first);
    docTemplate->RemoveDocument(&second);
}

// The lambda in m_dialogDrive runs inside EditNameShortening, which the sheet's drive calls
// further down, so the dialog stands on top of the open sheet. It copies the dialog's last rule
// into result, since the dialog is gone when the page's rule is compared.
TEST_F(VisOptionPage, ShorteningDialogPreviewsTheRuleAndRefusesASeparatorBeyondSixteenBits) {
    vis::NameShortening result;
    m_dialogDrive = [&](HWND dialog) {
        auto item = [&](int id) { return ::GetDlgItem(dialog, id); };
        auto command = [&](int id, int code) {
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item(id)));
            test::PumpMessages();
        };
        auto setSeparator = [&](const wchar_t* text) {
            ::SetWindowTextW(item(IDC_SHORTEN_SEPARATOR), text);
            command(IDC_SHORTEN_SEPARATOR, EN_CHANGE);
        };
        auto dlg = static_cast<CSignalNameShorteningDlg*>(CWnd::FromHandle(dialog));
        EXPECT_EQ(WindowText(dialog), LoadText(IDS_SHORTEN_TECHNICAL_TITLE).GetString());
        EXPECT_EQ(WindowText(item(IDCANCEL)), L"Abbrechen");
        EXPECT_FALSE(::IsWindowEnabled(item(IDC_SHORTEN_SEPARATOR)));  // cutting off

        ::SendMessageW(item(IDC_SHORTEN_CUT), BM_CLICK, 0, 0);
        test::PumpMessages();
        EXPECT_TRUE(::IsWindowEnabled(item(IDC_SHORTEN_SEPARATOR)));
        setSeparator(L".");
        EXPECT_EQ(WindowText(item(IDC_SHORTEN_FULL_NAME)), L"This.is.a.very.long.signal.name");
        EXPECT_EQ(WindowText(item(IDC_SHORTEN_SHORT_NAME)), L"name");
        // A character beyond U+FFFF cannot be kept as one unit: refused.
        setSeparator(L"\U0001F600");
        // The refused text gives way to the former separator, in the field and in the rule alike.
        EXPECT_EQ(WindowText(item(IDC_SHORTEN_SEPARATOR)), L".");
        EXPECT_EQ(dlg->GetRule().separator, L'.');
        setSeparator(L"");
        EXPECT_EQ(dlg->GetRule().separator, L' ');
        EXPECT_EQ(WindowText(item(IDC_SHORTEN_FULL_NAME)), L"This is a very long signal name");

        // Whole names, then the divider dragged left: "..." at the chosen end.
        ::SendMessageW(item(IDC_SHORTEN_CUT), BM_CLICK, 0, 0);
        test::PumpMessages();
        const std::wstring sample = LoadText(IDS_SHORTENING_SAMPLE).GetString();
        CDivider& divider = dlg->GetDivider();
        CRect place;
        divider.GetWindowRect(&place);
        CWnd::FromHandle(dialog)->ScreenToClient(&place);
        const int left = place.left - 60;
        divider.MoveWindow(left, place.top, place.Width(), place.Height());
        // Item 1 puts the dots at the end, item 0 at the start. The order matters: the rule read
        // after the loop is the one for item 0.
        for (int end : {1, 0}) {
            ::SendMessageW(item(IDC_SHORTEN_ELLIPSIS), CB_SETCURSEL, end, 0);
            command(IDC_SHORTEN_ELLIPSIS, CBN_SELCHANGE);
            // Moving the divider from code does not stand for a drag, so the notification is built
            // by hand and carries the new left edge.
            CDivider::Notification moved{{divider.m_hWnd, IDC_SHORTEN_DIVIDER, OCN_VALUECHANGED}, left};
            ::SendMessageW(dialog, WM_NOTIFY, IDC_SHORTEN_DIVIDER, reinterpret_cast<LPARAM>(&moved));
            test::PumpMessages();
            const std::wstring shown = WindowText(item(IDC_SHORTEN_SHORT_NAME));
            EXPECT_LT(shown.size(), sample.size());
            // rfind looks for the last dots: "This is..." has 10 characters and its dots at 7 = 10
            // - 3. The form with a start of 0 can match at the beginning alone.
            EXPECT_EQ(end == 1 ? shown.rfind(L"...") == shown.size() - 3 : shown.rfind(L"...", 0) == 0, true) << shown;
        }
        result = dlg->GetRule();
        return IDOK;
    };
    Run([&] {
        const vis::NameShortening before = Page().GetNameRule();
        Page().SetModified(FALSE);
        Page().EditNameShortening(vis::Settings::kLabelName);
        EXPECT_EQ(Page().GetNameRule(), result);
        EXPECT_FALSE(result.split);
        EXPECT_FALSE(result.ellipsize);
        // Makes sure that the dialog changed the rule at all; otherwise the equality above would
        // hold even if the page ignored the result.
        EXPECT_NE(Page().GetNameRule(), before);
        // Cancel keeps the page's rule.
        const vis::NameShortening symbols = Page().GetSymbolRule();
        m_dialogDrive = [](HWND dialog) {
            ::SendMessageW(::GetDlgItem(dialog, IDC_SHORTEN_CUT), BM_CLICK, 0, 0);
            test::PumpMessages();
            return IDCANCEL;
        };
        Page().EditNameShortening(vis::Settings::kLabelSymbol);
        EXPECT_EQ(Page().GetSymbolRule(), symbols);
    });
}

TEST_F(VisOptionPage, PictureOfThePageWithoutASecondaryLabel) {
    Vis().SetSecondaryHdrText(vis::Settings::kLabelNone);
    Run([&] {
        EXPECT_EQ(sheet->GetActiveIndex(), 1);
        // Repaints the sheet with its children before taking the picture, so a preview changed by
        // Choose is counted as it looks now.
        auto lines = [&] {
            ::RedrawWindow(m_sheetWindow, nullptr, nullptr,
                           RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            test::PumpMessages();
            views_test::WindowPicture picture(Page(), true);
            return TextLines(picture.memory, Page().GetPreviewRect());
        };
        EXPECT_EQ(lines(), 1);
        {
            // The page with its controls: the rule buttons' "..." black while
            // enabled, grey while disabled.
            views_test::WindowPicture page(Page(), true);
            views_test::SavePicture(page.memory, "presentation-options.png");
            // Counts the pixels that have exactly the button text colour: some while the dots are
            // enabled, none while they are disabled. The margin of 2 leaves out the button's edge.
            auto blackIn = [&](int id) {
                CRect r;
                ::GetWindowRect(Control(id), &r);
                Page().ScreenToClient(&r);
                int black = 0;
                for (int y = r.top + 2; y < r.bottom - 2; ++y)
                    for (int x = r.left + 2; x < r.right - 2; ++x)
                        black += page.memory.GetPixel(x, y) == GetSysColor(COLOR_BTNTEXT);
                return black;
            };
            EXPECT_GT(blackIn(IDC_PRIMARY_RULE), 0);
            EXPECT_EQ(blackIn(IDC_SECONDARY_RULE), 0);
        }
        Choose(IDC_SECONDARY_LABEL, vis::Settings::kLabelName);
        // The preview follows the list at once, before anything is stored.
        EXPECT_EQ(lines(), 2);
    });
}

}  // namespace

}  // namespace vis_option_page_test
