#include "DialogTest.h"

#include "platform/user/simulate.h"
#include "platform/win32/dialog_template.h"

#include <cstring>

namespace dialogs_test {
namespace {

// Three pages of different sizes; the third is the largest.
const char kPagesScript[] = R"(
201 DIALOGEX 0, 0, 180, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "General"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    EDITTEXT        1001, 7, 7, 100, 14, ES_AUTOHSCROLL
    AUTOCHECKBOX    "&Backup", 1002, 7, 26, 60, 10
END

202 DIALOGEX 0, 0, 150, 60
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Colours"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    AUTOCHECKBOX    "&Axis colour", 1003, 7, 7, 60, 10
END

203 DIALOGEX 0, 0, 210, 120
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Files"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    EDITTEXT        1004, 7, 7, 100, 14, ES_AUTOHSCROLL
END
)";

class RecordingPage : public CPropertyPage {
public:
    explicit RecordingPage(UINT id) : CPropertyPage(id), m_hasBackup(id == 201) {}
    int m_applied = 0;
    int m_activated = 0;
    int m_backup = BST_UNCHECKED;

protected:
    BOOL OnSetActive() override {
        ++m_activated;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnApply() override {
        ++m_applied;
        return CPropertyPage::OnApply();
    }
    void DoDataExchange(CDataExchange* pDX) override {
        if (m_hasBackup)
            DDX_Check(pDX, 1002, m_backup);
    }

private:
    bool m_hasBackup;
};

RECT RectOf(HWND sheet, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(DialogTest, ThreePageSheetMakesPagesOnFirstShowAppliesChangesAndLaysOutItsButtons) {
    Compile(kPagesScript);
    CWnd owner;
    owner.Attach(owner_);
    RecordingPage general(201), colours(202), files(203);
    CPropertySheet sheet(L"Options", &owner);
    sheet.AddPage(&general);
    sheet.AddPage(&colours);
    sheet.AddPage(&files);
    Answer([&](const platform::MessageBoxRequest& r) {
        HWND s = r.dialog;
        EXPECT_EQ(r.caption, L"Options");
        EXPECT_FALSE(IsWindowEnabled(owner_));
        // Only the first page exists.
        EXPECT_NE(general.m_hWnd, nullptr);
        EXPECT_EQ(colours.m_hWnd, nullptr);
        EXPECT_EQ(files.m_hWnd, nullptr);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);

        // Layout: the page inside the tab control, OK, Cancel and Apply in a row below it, right-aligned with it.
        const RECT tab = RectOf(s, sheet.GetTabControl()->m_hWnd);
        const RECT page = RectOf(s, general.m_hWnd);
        const RECT ok = RectOf(s, GetDlgItem(s, IDOK));
        const RECT cancel = RectOf(s, GetDlgItem(s, IDCANCEL));
        const RECT apply = RectOf(s, GetDlgItem(s, ID_APPLY_NOW));
        EXPECT_TRUE(Inside(page, tab));
        EXPECT_GE(ok.top, tab.bottom);
        EXPECT_EQ(ok.top, apply.top);
        EXPECT_LT(ok.right, cancel.left);
        EXPECT_LT(cancel.right, apply.left);
        EXPECT_EQ(apply.right, tab.right);
        RECT client{};
        GetClientRect(s, &client);
        EXPECT_TRUE(Inside(apply, client));
        // The page area holds the largest page (210 by 120 dialog units).
        RECT largest{0, 0, 210, 120};
        MapDialogRect(general.m_hWnd, &largest);
        EXPECT_GE(page.right - page.left, largest.right);
        EXPECT_GE(page.bottom - page.top, largest.bottom);

        // Apply is usable only after a change, and applies.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s, ID_APPLY_NOW)));
        general.SetModified();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(s, ID_APPLY_NOW)));
        SendDlgItemMessageW(s, ID_APPLY_NOW, BM_CLICK, 0, 0);
        EXPECT_EQ(general.m_applied, 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s, ID_APPLY_NOW)));

        // The third page is made when shown; the second still is not.
        EXPECT_TRUE(sheet.SetActivePage(2));
        EXPECT_NE(files.m_hWnd, nullptr);
        EXPECT_TRUE(IsWindowVisible(files.m_hWnd));
        EXPECT_FALSE(IsWindowVisible(general.m_hWnd));
        EXPECT_EQ(colours.m_hWnd, nullptr);

        // Ctrl+Tab through the sheet's PSM_ISDIALOGMESSAGE wraps to the first page.
        platform::SimulateKey(VK_CONTROL, true);
        Pump();  // the key state follows the messages taken from the queue
        MSG key{sheet.GetTabControl()->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_TRUE(SendMessageW(s, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&key)));
        platform::SimulateKey(VK_CONTROL, false);
        Pump();
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(general.m_activated, 2);

        CheckDlgButton(general.m_hWnd, 1002, BST_CHECKED);
        return IDOK;
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    // OK applies every page that was made; the page's data came back.
    EXPECT_EQ(general.m_applied, 2);
    EXPECT_EQ(files.m_applied, 1);
    EXPECT_EQ(colours.m_applied, 0);
    EXPECT_EQ(general.m_backup, BST_CHECKED);
    EXPECT_EQ(general.m_hWnd, nullptr);
    owner.Detach();
}

// A sheet callback as a program writes one: on PSCB_PRECREATE it puts a
// template with another font over the one it is given.
std::vector<BYTE> g_precreated;
int CALLBACK ReplaceSheetTemplate(HWND, UINT message, LPARAM lParam) {
    if (message == PSCB_PRECREATE && !g_precreated.empty())
        std::memcpy(reinterpret_cast<void*>(lParam), g_precreated.data(), g_precreated.size());
    return 0;
}

TEST_F(DialogTest, SheetTemplateRewrittenBeforeCreationIsReadBackWithinItsRoom) {
    HINSTANCE module = Compile(kPagesScript);
    // The sheet's own template as the first call hands it over.
    struct Capture {
        static int CALLBACK Proc(HWND, UINT message, LPARAM lParam) {
            if (message == PSCB_PRECREATE) {
                platform::DialogTemplate t;
                EXPECT_TRUE(platform::ReadDialogTemplate(reinterpret_cast<void*>(lParam), 4096, &t));
                g_precreated = platform::WriteDialogTemplate(t);
            }
            return 0;
        }
    };
    auto buttonHeight = [&](PFNPROPSHEETCALLBACK callback) {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.hInstance = module;
        page.pszTemplate = MAKEINTRESOURCEW(202);
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
        header.hwndParent = owner_;
        header.hInstance = module;
        header.pszCaption = L"Sheet";
        header.nPages = 1;
        header.ppsp = &page;
        header.pfnCallback = callback;
        int height = 0;
        Answer([&](const platform::MessageBoxRequest& r) {
            RECT ok = RectOf(r.dialog, GetDlgItem(r.dialog, IDOK));
            height = ok.bottom - ok.top;
            return IDCANCEL;
        });
        EXPECT_EQ(PropertySheetW(&header), 0);
        return height;
    };
    g_precreated.clear();
    buttonHeight(&Capture::Proc);
    ASSERT_FALSE(g_precreated.empty());
    platform::DialogTemplate original;
    ASSERT_TRUE(platform::ReadDialogTemplate(g_precreated.data(), g_precreated.size(), &original));
    const int plain = buttonHeight(nullptr);

    struct Case {
        const char* name;
        std::function<void(platform::DialogTemplate&)> change;
        bool damage;  // the item count made larger than the room holds
        bool larger;
    };
    const Case cases[] = {
        {"a font of the longest face name is taken",
         [](platform::DialogTemplate& t) {
             t.typeface = std::wstring(LF_FACESIZE - 1, L'W');
             t.pointSize = 16;
         },
         false, true},
        {"a template that no longer reads whole is ignored", [](platform::DialogTemplate&) {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DialogTemplate t = original;
        c.change(t);
        g_precreated = platform::WriteDialogTemplate(t);
        if (c.damage)
            g_precreated[16] = 0xFF;  // the item count of the extended form
        const int height = buttonHeight(&ReplaceSheetTemplate);
        if (c.larger)
            EXPECT_GT(height, plain * 3 / 2);
        else
            EXPECT_EQ(height, plain);
    }
}

// A page that can refuse to be left (its data is invalid) and refuse a cancel.
class GuardedPage : public CPropertyPage {
public:
    explicit GuardedPage(UINT id) : CPropertyPage(id) {}
    bool m_valid = true;
    bool m_cancellable = true;
    int m_resets = 0;

protected:
    BOOL OnKillActive() override { return m_valid && CPropertyPage::OnKillActive(); }
    BOOL OnQueryCancel() override { return m_cancellable; }
    void OnReset() override { ++m_resets; }
};

TEST_F(DialogTest, ModelessSheetTakesPagesLaterKeepsAnInvalidPageAndClosesOnlyWhenCancelIsAllowed) {
    Compile(kPagesScript);
    GuardedPage general(201), colours(202), files(203);
    CPropertySheet sheet(L"Tools");
    sheet.AddPage(&general);
    sheet.AddPage(&colours);
    ASSERT_TRUE(sheet.Create());
    EXPECT_TRUE(asked_.empty());  // a modeless sheet is nobody's to answer
    EXPECT_TRUE(IsWindowVisible(sheet.m_hWnd));
    EXPECT_EQ(sheet.GetExStyle() & WS_EX_CONTROLPARENT, static_cast<DWORD>(WS_EX_CONTROLPARENT));

    // A page added to the sheet that exists gets its tab at once, and its window when shown.
    sheet.AddPage(&files);
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
    EXPECT_EQ(files.m_hWnd, nullptr);
    EXPECT_TRUE(sheet.SetActivePage(&files));
    EXPECT_NE(files.m_hWnd, nullptr);

    // A page whose data is invalid is not left.
    files.m_valid = false;
    EXPECT_FALSE(sheet.SetActivePage(0));
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    files.m_valid = true;

    // Cancel waits for the current page's consent, then resets every page that was made.
    files.m_cancellable = false;
    sheet.PressButton(PSBTN_CANCEL);
    EXPECT_NE(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0);
    files.m_cancellable = true;
    sheet.PressButton(PSBTN_CANCEL);
    EXPECT_EQ(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0);
    EXPECT_EQ(general.m_resets, 1);
    EXPECT_EQ(files.m_resets, 1);
    EXPECT_EQ(colours.m_resets, 0);
    EXPECT_EQ(sheet.SendMessage(PSM_GETRESULT), 0);
    sheet.DestroyWindow();
    EXPECT_EQ(general.m_hWnd, nullptr);
}

TEST_F(DialogTest, PageMadeAfterTheTabControlMovedTakesItsNewPlace) {
    Compile(kPagesScript);
    RecordingPage general(201), colours(202);
    CPropertySheet sheet(L"Moved");
    sheet.AddPage(&general);
    sheet.AddPage(&colours);
    ASSERT_TRUE(sheet.Create());
    HWND tab = sheet.GetTabControl()->m_hWnd;
    const RECT before = RectOf(sheet.m_hWnd, tab);
    const RECT first = RectOf(sheet.m_hWnd, general.m_hWnd);
    // A sheet that shows its pages beside a tree moves the tab control aside.
    SetWindowPos(tab, nullptr, before.left + 40, before.top - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(sheet.SetActivePage(1));
    RECT second = RectOf(sheet.m_hWnd, colours.m_hWnd);
    EXPECT_EQ(second.left, first.left + 40);
    EXPECT_EQ(second.top, first.top - 10);
    EXPECT_EQ(second.right - second.left, first.right - first.left);
    sheet.DestroyWindow();
}

}  // namespace
}  // namespace dialogs_test
