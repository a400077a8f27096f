// A pane whose signal captions stand in a row, 60 pixels each, over an open
// trace document, with a view that records the document's updates and the
// tool-box calls recorded by a hub without boxes. Input comes through the
// window layer's simulated mouse and keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/SelectionPattern.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenVisWnd.h"
#include "views/IPaneView.h"

namespace pane_test {

constexpr int kCaptionWidth = 60;
constexpr int kCaptionHeight = 40;
constexpr int kSignals = 5;

// The bare plug-in (the one the registry makes for a type nobody registered)
// for each type of a generated trace, its numeric ones and then its string
// signal's: the pane tests' rows are bare rows, whatever other tests of the
// process registered for those types.
inline CPluginInfo* BareGeneratedTypeInfo(int index, CPluginDllInfo* container) {
    const auto numeric = tools::GeneratedNumericTypes();
    const auto at = static_cast<std::size_t>(index);
    if (index < 0 || at > numeric.size())
        return nullptr;
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginId = 1;
    info->m_dataTypeId = static_cast<std::int32_t>(at < numeric.size() ? numeric[at].id : tools::kStringTypeId);
    info->m_factory = CreateDefaultSignalTypePlugin;
    return info;
}

inline void UseBarePlugins() {
    static CPluginDllInfo container(nullptr, nullptr, static_cast<int>(tools::GeneratedNumericTypes().size()) + 1,
                                    BareGeneratedTypeInfo);
    test::UsePlugins(container);
}

// Records the document's updates (hints).
class TestView : public doc_test::RecordingView, public IPaneView {
public:
    COrvalenVisWnd* GetActivePane() override { return activePane; }

    COrvalenVisWnd* activePane = nullptr;
};

class RowPane : public COrvalenVisWnd {
public:
    // view: null for a pane that only draws.
    explicit RowPane(CView* view) : COrvalenVisWnd(view, false, false) {}

    CString GetCaption() override { return L"Row"; }
    std::int64_t GetTimePosition() override { return 0; }
    void ScrollToTime(std::int64_t) override {}
    void OnNewData(bool, std::int64_t) override {}
    CString GetViewState() override { return L""; }
    void SetViewState(const std::vector<CString>&) override {}
    void GoToBeginOfDocument() override { ++wentToBegin; }
    void GoToEndOfDocument() override { ++wentToEnd; }

    // The visible signals' document indices, left to right.
    std::vector<int> VisibleIndices() {
        std::vector<int> indices;
        const auto& signals = GetDocument()->GetSignals();
        for (int i = 0; i < static_cast<int>(signals.size()); ++i)
            if (signals[static_cast<std::size_t>(i)]->IsVisible())
                indices.push_back(i);
        return indices;
    }
    int HitTestSignal(CPoint point) override {
        const std::vector<int> visible = VisibleIndices();
        if (point.y < 0 || point.y >= kCaptionHeight || point.x < 0)
            return -1;
        const auto column = static_cast<std::size_t>(point.x / kCaptionWidth);
        return column < visible.size() ? visible[column] : -1;
    }
    void RefreshHeader(bool makeCurrentVisible, bool notify) override {
        refreshes.push_back({makeCurrentVisible, notify});
    }
    using COrvalenVisWnd::m_dropIndex;

    std::vector<std::pair<bool, bool>> refreshes;
    int wentToBegin = 0;
    int wentToEnd = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        switch (message) {
        case WM_LBUTTONDOWN:
            SetFocus();
            OnSignalMouseDown(static_cast<UINT>(wParam), point, false);
            return 0;
        case WM_MOUSEMOVE:
            // The drop point is the caption border nearest the pointer.
            if (OnSignalMouseMove(point, kDragThreshold) && IsDragging())
                m_dropIndex = std::clamp((point.x + kCaptionWidth / 2) / kCaptionWidth, 0,
                                         static_cast<int>(VisibleIndices().size()));
            return 0;
        case WM_LBUTTONUP:
            OnSignalMouseUp();
            return 0;
        case WM_RBUTTONUP:
            ShowContextMenu(static_cast<UINT>(wParam), point, true);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(static_cast<UINT>(wParam));
            return 0;
        default:
            return COrvalenVisWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// Five visible numeric signals, none selected, no current signal.
class PaneTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        GraphEx_Init();
        UseBarePlugins();
        tools::TraceGeneratorOptions options = doc_test::SmallTrace();
        options.numericSignals = kSignals;
        options.sources = 2;
        document = Open(Generate("pane.ovtrace", options), &view);
        ASSERT_NE(document, nullptr);
        ASSERT_GE(document->GetSignals().size(), static_cast<std::size_t>(kSignals));
        while (document->GetSignals().size() > static_cast<std::size_t>(kSignals))
            document->RemoveSignal(kSignals);  // kept alive until the document closes
        for (doc::Signal* signal : document->GetSignals()) {
            signal->SetVisible(true);
            signal->SetSelected(false);
            signal->SetBackground(false);
        }
        document->SetCurrentIndex(-1);
        document->SetAnchorIndex(-1);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, kLeft, kTop, 400, 100, nullptr, nullptr));
        pane = new RowPane(&view);
        ASSERT_TRUE(pane->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 100), &parent, 1));
        view.activePane = pane;
        ::SetActiveWindow(parent.m_hWnd);
        pane->SetFocus();
        Pump();
        view.hints.clear();
        hub.Clear();
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        for (int key : {VK_SHIFT, VK_CONTROL})
            platform::SimulateKey(key, false);
        if (pane != nullptr) {
            pane->DestroyWindow();
            delete pane;
        }
        parent.DestroyWindow();
        Pump();
        if (document != nullptr)
            Close(document);  // lets the view go
        GraphEx_Exit();
        DocumentTest::TearDown();
    }

    static void Pump() { test::PumpMessages(); }
    POINT Screen(int column, int x = kCaptionWidth / 2, int y = kCaptionHeight / 2) {
        POINT p{column * kCaptionWidth + x, y};
        ::ClientToScreen(pane->m_hWnd, &p);
        return p;
    }
    // Holds the modifier keys of mods ('c' Ctrl, 's' Shift) while f runs.
    template <class F>
    void With(const std::string& mods, F f) {
        const bool ctrl = mods.find('c') != std::string::npos;
        const bool shift = mods.find('s') != std::string::npos;
        if (ctrl)
            platform::SimulateKey(VK_CONTROL, true);
        if (shift)
            platform::SimulateKey(VK_SHIFT, true);
        f();
        if (shift)
            platform::SimulateKey(VK_SHIFT, false);
        if (ctrl)
            platform::SimulateKey(VK_CONTROL, false);
        Pump();
    }
    void Press(int column) {
        clock += 1000;
        platform::SimulateMouseMove(Screen(column), clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, Screen(column), clock);
        Pump();
    }
    void Release(int column) {
        platform::SimulateMouseButton(platform::MouseButton::Left, false, Screen(column), clock);
        Pump();
    }
    void Click(int column, const std::string& mods = "") {
        With(mods, [&] {
            Press(column);
            Release(column);
        });
    }
    void Key(int vk, const std::string& mods = "") {
        With(mods, [&] {
            platform::SimulateKey(vk, true);
            platform::SimulateKey(vk, false);
            Pump();
        });
    }

    doc::Signal& At(int i) { return *document->GetSignals()[static_cast<std::size_t>(i)]; }
    // One character per signal: 's' selected, '.' not, 'h' hidden.
    std::string Selection() { return views_test::SelectionPattern(document->GetSignals()); }
    void SetSelection(const std::string& pattern) { views_test::ApplySelectionPattern(document->GetSignals(), pattern); }
    // 's' for every signal on the source of signal i.
    std::string SameSource(int i) {
        auto source = [&](int k) {
            return doc::Document::GetCommonAttribute({&At(k)}, doc::Document::kAttributeSourceIndex);
        };
        std::string pattern;
        for (int k = 0; k < kSignals; ++k)
            pattern += source(k) == source(i) ? 's' : '.';
        return pattern;
    }
    // 'b' where a signal is drawn behind its successor.
    std::string Background() {
        std::string pattern;
        for (doc::Signal* signal : document->GetSignals())
            pattern += signal->IsBackground() ? 'b' : '.';
        return pattern;
    }
    void SetBackground(const std::string& pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i)
            At(static_cast<int>(i)).SetBackground(pattern[i] == 'b');
    }
    // The signals' original positions in their current order.
    std::vector<int> Order() {
        std::vector<int> order;
        for (doc::Signal* signal : document->GetSignals())
            order.push_back(static_cast<int>(
                std::find(original.begin(), original.end(), signal) - original.begin()));
        return order;
    }
    void RememberOrder() { original = document->GetSignals(); }
    // A visible green flag at the document's start plus after ns, listed.
    doc::Flag* AddFlag(const wchar_t* name, std::int64_t after = 0, COLORREF colour = 0x00FF00) {
        auto* flag = new doc::Flag(name, document->GetStartTime() + after, colour, doc::FlagKind::Flag, true, L"");
        document->GetFlagList().Add(flag);
        return flag;
    }

    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;
    test::RecordingToolBoxHub hub;
    TestView view;
    COrvalenDoc* document = nullptr;
    CWnd parent;
    RowPane* pane = nullptr;
    DWORD clock = 10000;
    std::vector<doc::Signal*> original;
};

}  // namespace pane_test
