// The table pane's pop-ups as tests meet them: a main window whose active
// view routes commands to the table, as the program's frame does, an
// answerer that describes every pop-up, right clicks at named places of the
// table, and the clipboard's text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/gui/ClipboardText.h"
#include "platform/user/popupmenu.h"
#include "tests/views/SignalMenuFrame.h"
#include "tests/views/TableWindowSupport.h"

namespace table_test {

inline std::wstring ClipboardText() {
    std::wstring text = L"<none>";
    if (!::OpenClipboard(nullptr))
        return L"<not opened>";
    if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
        auto* data = static_cast<const wchar_t*>(::GlobalLock(block));
        text = data ? data : L"<unlocked>";
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    return text;
}

// One pop-up as the answerer met it.
struct Popup {
    std::vector<std::wstring> texts;  // "-" for a separator
    std::map<UINT, bool> enabled;     // by command
    UINT defaultItem = 0;
    std::vector<std::wstring> subTexts;  // of its sub-menus, in order
};

inline Popup Describe(HMENU menu) {
    Popup popup;
    popup.defaultItem = ::GetMenuDefaultItem(menu, FALSE, 0);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[96] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 96, MF_BYPOSITION);
        popup.texts.push_back(text[0] ? text : L"-");
        const UINT id = ::GetMenuItemID(menu, i);
        if (id != 0 && id != static_cast<UINT>(-1))
            popup.enabled[id] = (::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
        if (HMENU sub = ::GetSubMenu(menu, i))
            for (int j = 0; j < ::GetMenuItemCount(sub); ++j) {
                wchar_t subText[96] = {};
                ::GetMenuStringW(sub, static_cast<UINT>(j), subText, 96, MF_BYPOSITION);
                popup.subTexts.push_back(subText[0] ? subText : L"-");
            }
    }
    return popup;
}

// A main window with File, View and Signal menus whose active view is the
// table's; every pop-up is described and answered by answer (none: 0).
class TableMenuTest : public TableTest {
protected:
    // After the table is shown.
    void OpenFrame() {
        frame = pane_test::MakeSignalMenuFrame({{COrvalenVisWnd::kCmdSelectAll, L"Select &All"},
                                                {0, nullptr},
                                                {COrvalenVisWnd::kCmdShowSignals, L"Sho&w"},
                                                {COrvalenVisWnd::kCmdHideSignals, L"&Hide"}});
        ASSERT_NE(frame, nullptr);
        frame->SetActiveView(&view, FALSE);
        application.m_pMainWnd = frame;
        previous = platform::SetPopupMenuAnswerer([this](const platform::PopupMenuRequest& request) -> UINT {
            popups.push_back(Describe(request.menu));
            owners.push_back(request.owner);
            return answer ? answer(request) : 0;
        });
        CopyToClipboard(L"before");
    }
    void TearDown() override {
        if (frame != nullptr)
            platform::SetPopupMenuAnswerer(previous);
        for (int key : {VK_SHIFT, VK_CONTROL})
            platform::SimulateKey(key, false);
        application.m_pMainWnd = nullptr;
        if (frame != nullptr) {
            frame->SetActiveView(nullptr, FALSE);
            frame->DestroyWindow();
        }
        TableTest::TearDown();
    }

    // Client points: a signal cell, the time column and the flag column on a
    // painted row; the time column's caption and a signal's caption.
    CPoint CellPoint(int column, int row) const {
        return CPoint(table->GetColumnX(column) + 10, RowTop(row) + table->GetRowHeight() / 2);
    }
    CPoint TimePoint(int row) const { return CPoint(10, RowTop(row) + table->GetRowHeight() / 2); }
    CPoint FlagPoint(int row) const {
        return CPoint(table->GetTimeColumnShown() + table->GetSignalAreaWidth() + 20,
                      RowTop(row) + table->GetRowHeight() / 2);
    }
    CPoint TimeCaptionPoint() const { return CPoint(10, 10); }
    CPoint CaptionPoint(int column) const { return CPoint(table->GetColumnX(column) + 10, 10); }

    void RightClick(CPoint client, bool shift = false) {
        POINT at = client;
        ::ClientToScreen(table->m_hWnd, &at);
        if (shift)
            platform::SimulateKey(VK_SHIFT, true);
        platform::SimulateMouseMove(at, clock += 1000);
        platform::SimulateMouseButton(platform::MouseButton::Right, true, at, clock);
        platform::SimulateMouseButton(platform::MouseButton::Right, false, at, clock);
        if (shift)
            platform::SimulateKey(VK_SHIFT, false);
        Paint();
    }
    // The time of painted row n.
    std::int64_t RowTime(int row) const { return Step(*table->GetFirstShownTime(), row); }
    std::string Selection() const {
        std::string marks;
        for (const doc::Signal* signal : document->GetSignals())
            marks += signal->IsSelected() ? 's' : '.';
        return marks;
    }

    CWinApp application{L"Table Menus Test"};
    CFrameWnd* frame = nullptr;
    platform::PopupMenuAnswerer previous;
    std::function<UINT(const platform::PopupMenuRequest&)> answer;
    std::vector<Popup> popups;
    std::vector<HWND> owners;
    DWORD clock = 10'000;
};

}  // namespace table_test
