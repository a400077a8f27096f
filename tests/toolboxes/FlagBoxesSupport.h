// The Flags box docked at the bottom of an MDI main frame and the Flag
// Description box floating beside it, over a document shown in a trace view
// (the active document window) and in a view that records the update hints.
// The recording tool-box hub stands in for the main frame's: it records what
// the boxes notify and show, and gives the boxes to each other.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "docking/CMiniDockFrameEx.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/user/popupmenu.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/support/TimeZoneAndLocale.h"
#include "toolboxes/flags/CDescriptionToolBox.h"
#include "toolboxes/flags/CFlagToolBox.h"
#include "views/COrvalenView.h"

namespace flag_boxes_test {

constexpr std::int64_t kStart = 1'704'067'200'000'000'000;  // 2024-01-01 00:00:00 UTC
constexpr std::int64_t kMs = 1'000'000;

class CHintView : public CView {
public:
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

// The Flags box on a clock the test holds: every call reads the next tick
// unless the clock is frozen.
class CTestFlagBox : public CFlagToolBox {
public:
    DWORD tick = 1000;
    bool frozen = false;
    mutable int ticksRead = 0;

protected:
    DWORD TickCount() const override {
        ++ticksRead;
        auto* self = const_cast<CTestFlagBox*>(this);
        return frozen ? tick : ++self->tick;
    }
};

class FlagBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        application.SetRegistryKey(L"Vantreol");
        document.SetStartTime(kStart);
        document.SetEndTime(kStart + 100 * kMs);
        document.m_bAutoDelete = FALSE;  // a member of the fixture

        main = new CMDIFrameWnd;  // deletes itself with its window
        ASSERT_TRUE(main->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 780, 580)));
        main->EnableDocking(CBRS_ALIGN_ANY);
        main->m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameEx);
        application.m_pMainWnd = main;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(COrvalenView);
        context.m_pCurrentDoc = &document;
        child = new CMDIChildWnd;
        ASSERT_TRUE(child->Create(nullptr, L"Document", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                  CRect(0, 0, 700, 200), main, &context));
        child->InitialUpdateFrame(&document, TRUE);
        document.AddView(&hints);
        test::PumpMessages();
        ASSERT_EQ(main->MDIGetActive(), child);
        view = dynamic_cast<COrvalenView*>(child->GetActiveView());
        ASSERT_NE(view, nullptr);

        box = std::make_unique<CTestFlagBox>();
        ASSERT_TRUE(box->Create(L"Flags", main, kFlagsToolBox, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
        box->EnableDocking(CBRS_ALIGN_ANY);
        box->SetHorzSize(CSize(760, 250));
        main->DockControlBar(box.get(), AFX_IDW_DOCKBAR_BOTTOM);

        description = std::make_unique<CDescriptionToolBox>();
        ASSERT_TRUE(description->Create(L"Flag Description", main, kFlagDescriptionToolBox,
                                        WS_CHILD | WS_VISIBLE | CBRS_TOP));
        description->EnableDocking(CBRS_ALIGN_ANY);
        description->SetFloatSize(CSize(260, 160));
        main->DockControlBar(description.get(), AFX_IDW_DOCKBAR_BOTTOM);
        main->FloatControlBar(description.get(), CPoint(480, 40));
        box->SetDescriptionEditor(description.get());
        hub.boxes[kFlagsToolBox] = box.get();
        hub.boxes[kFlagDescriptionToolBox] = description.get();
        main->RecalcLayout();
        ::SetActiveWindow(main->m_hWnd);
        test::PumpMessages();
    }
    void TearDown() override {
        platform::SetPopupMenuAnswerer(nullptr);
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (::GetKeyState(key) < 0)
                platform::SimulateKey(key, false);
        hub.boxes.erase(kFlagsToolBox);
        hub.boxes.erase(kFlagDescriptionToolBox);
        if (box && box->GetSafeHwnd())
            box->DestroyWindow();
        if (description && description->GetSafeHwnd())
            description->DestroyWindow();
        box.reset();
        description.reset();
        application.m_pMainWnd = nullptr;
        if (::IsWindow(main->m_hWnd))
            main->DestroyWindow();
        test::PumpMessages();
        document.RemoveView(&hints);
        GraphEx_Exit();
    }

    doc::Flag* Add(const wchar_t* name, int ms, doc::FlagKind kind = doc::FlagKind::Flag, bool visible = true,
                   COLORREF color = RGB(0, 128, 0), const wchar_t* description = L"") {
        auto* flag = new doc::Flag(name, kStart + ms * kMs, color, kind, visible, description);
        EXPECT_TRUE(document.GetFlagList().Add(flag));
        return flag;
    }
    doc::FlagGroup* Group(std::initializer_list<doc::Flag*> members, const wchar_t* name, bool expanded = false) {
        auto* group = new doc::FlagGroup;
        for (doc::Flag* member : members)
            member->SetGroup(group);
        group->SetName(name);
        if (expanded)
            group->Expand();
        return group;
    }
    // The listed names, top to bottom.
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> names;
        CFlagListCtrl& list = box->GetList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            names.push_back(list.GetEntry(row) ? list.GetEntry(row)->GetName() : L"(none)");
        return names;
    }
    // A click at the middle of a window.
    void ClickOn(CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        const POINT at = rect.CenterPoint();
        clock += 1000;
        platform::SimulateMouseMove(at, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, clock + 10);
        test::PumpMessages();
    }
    // Pumps for a while, timers included, each message through the
    // pre-translation walk as the program's loop does.
    void PumpFor(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (CWnd::WalkPreTranslateTree(main->m_hWnd, &msg))
                    continue;
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
    }

    CWinApp application{L"Flag Boxes Test"};
    test::RecordingToolBoxHub hub;
    test::RecordingToolBoxes boxes{hub};  // the Measure box among them
    COrvalenDoc document;
    CHintView hints;
    CMDIFrameWnd* main = nullptr;
    CMDIChildWnd* child = nullptr;
    COrvalenView* view = nullptr;
    std::unique_ptr<CTestFlagBox> box;
    std::unique_ptr<CDescriptionToolBox> description;
    DWORD clock = 300000;
};

}  // namespace flag_boxes_test
