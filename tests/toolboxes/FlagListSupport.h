// The flag list in a plain test window over a document that was never
// opened: the window records the list's notifications (with the row count
// the list had at each), flags are added by kind, and input comes through
// the window layer's simulated mouse and keys.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/TimeZoneAndLocale.h"
#include "toolboxes/flags/CFlagListCtrl.h"

namespace flag_list_test {

constexpr std::int64_t kStart = 1'704'067'200'000'000'000;  // 2024-01-01 00:00:00 UTC
constexpr std::int64_t kMs = 1'000'000;
constexpr UINT kListId = 3100;
// Content x inside the expander, the visibility zone and the name column.
constexpr int kExpanderX = 10;
constexpr int kVisibilityX = 30;
constexpr int kNameX = 80;

using Names = std::vector<std::wstring>;

// One WM_NOTIFY from the list, with the list's row count at that moment.
struct Notice {
    UINT code;
    int rows;
};

class RecordingParent : public CWnd {
public:
    std::vector<Notice> notices;
    std::vector<UINT> commands;
    // Runs inside every notification from the list, before it is recorded.
    std::function<void(const NMHDR&)> during;

    std::vector<UINT> Codes(bool flagCodesOnly = true) const {
        std::vector<UINT> codes;
        for (const Notice& notice : notices)
            if (!flagCodesOnly || (notice.code >= FLN_GOTOFLAG && notice.code <= FLN_CHAINSCHANGED))
                codes.push_back(notice.code);
        return codes;
    }

protected:
    // Every notification is recorded, also those the list answers itself
    // (reflected back to it by the base).
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (during)
            during(*header);
        notices.push_back(Notice{header->code, static_cast<int>(::SendMessage(header->hwndFrom, LVM_GETITEMCOUNT, 0, 0))});
        if (CWnd::OnNotify(wParam, lParam, result))
            return TRUE;
        *result = 0;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Records what the list tells the Flag Description box.
class RecordingDescriptionEditor : public IFlagDescriptionEditor {
public:
    void ShowNear(int x, int y) override { shownNear.push_back(CPoint(x, y)); }
    void SetFlag(doc::FlagListEntry* entry) override {
        shown = entry;
        flags.push_back(entry);
    }
    doc::FlagListEntry* GetFlag() override { return shown; }
    bool IsGroupShown() override { return shown && shown->IsGroup(); }

    doc::FlagListEntry* shown = nullptr;
    std::vector<doc::FlagListEntry*> flags;
    std::vector<CPoint> shownNear;
};

class FlagListTest : public ::testing::Test {
protected:
    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 360;

    void SetUp() override {
        GraphEx_Init();
        document.SetStartTime(kStart);
        document.SetEndTime(kStart + 10'000 * kMs);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Flags", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                                    nullptr, nullptr));
        ::SetActiveWindow(parent.m_hWnd);
        ASSERT_TRUE(list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                  CRect(0, 0, kWidth, kHeight), &parent, kListId));
        list.SetFilterBits(0xFF);
        Pump();
    }
    void TearDown() override {
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (::GetKeyState(key) < 0)
                platform::SimulateKey(key, false);
        if (::GetCapture())
            ::ReleaseCapture();
        parent.DestroyWindow();
        Pump();
        GraphEx_Exit();
    }

    static void Pump() { test::PumpMessages(); }

    doc::Flag* Add(const wchar_t* name, std::int64_t ms, doc::FlagKind kind = doc::FlagKind::Flag,
                   COLORREF color = RGB(0, 128, 0), bool visible = true, const wchar_t* description = L"") {
        auto* flag = new doc::Flag(name, kStart + ms * kMs, color, kind, visible, description);
        EXPECT_TRUE(document.GetFlagList().Add(flag));
        return flag;
    }
    // A group of the flags, named; expanded when asked.
    doc::FlagGroup* Group(std::initializer_list<doc::Flag*> members, const wchar_t* name, bool expanded = false) {
        auto* group = new doc::FlagGroup;
        for (doc::Flag* member : members)
            member->SetGroup(group);
        group->SetName(name);
        if (expanded)
            group->Expand();
        return group;
    }
    void Refill(doc::FlagListEntry* focus = nullptr) { list.Refill(&document, focus); }

    // The names of the rows, top to bottom.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> names;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const doc::FlagListEntry* entry = list.GetEntry(row);
            names.push_back(entry ? entry->GetName() : L"(none)");
        }
        return names;
    }
    std::vector<std::wstring> Selected() const {
        std::vector<std::wstring> names;
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetEntry(row) && list.GetEntry(row)->IsSelected())
                names.push_back(list.GetEntry(row)->GetName());
        return names;
    }
    int RowOf(const doc::FlagListEntry* entry) const { return list.FindEntry(entry); }
    int FocusedRow() const { return list.GetNextItem(-1, LVNI_FOCUSED); }

    // A client point of the list in a row and at a content x.
    CPoint At(int row, int x) const {
        CRect bounds;
        list.GetItemRect(row, &bounds, LVIR_BOUNDS);
        return CPoint(bounds.left + x, bounds.CenterPoint().y);
    }
    POINT Screen(HWND window, CPoint client) const {
        POINT p = client;
        ::ClientToScreen(window, &p);
        return p;
    }
    // Clicks a second apart, so that two never make a double click, unless
    // the time is given.
    void Click(CPoint client, platform::MouseButton button = platform::MouseButton::Left, DWORD time = 0) {
        ClickOn(list.m_hWnd, client, button, time);
    }
    void ClickOn(HWND window, CPoint client, platform::MouseButton button = platform::MouseButton::Left,
                 DWORD time = 0) {
        clock = time ? time : clock + 1000;
        const POINT at = Screen(window, client);
        platform::SimulateMouseMove(at, clock);
        platform::SimulateMouseButton(button, true, at, clock);
        platform::SimulateMouseButton(button, false, at, clock);
        Pump();
    }
    void ClickWith(int key, CPoint client) {
        platform::SimulateKey(key, true);
        Click(client);
        platform::SimulateKey(key, false);
        Pump();
    }
    static void Key(int vk, int modifier = 0) {
        if (modifier)
            platform::SimulateKey(modifier, true);
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        if (modifier)
            platform::SimulateKey(modifier, false);
        test::PumpMessages();
    }
    void Focus() {
        list.SetFocus();
        Pump();
    }

    COrvalenDoc document;
    RecordingParent parent;
    CFlagListCtrl list;
    DWORD clock = 100000;  // ms, the time stamp of the last click
};

}  // namespace flag_list_test
