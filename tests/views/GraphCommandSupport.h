// A generated document of six numeric signals, 300 samples one second apart,
// in a view in a test frame, for the graph's commands and its mouse zoom:
// commands sent as the menus send them, update rules asked as the menus ask,
// input through the window layer's simulated mouse, wheel and keys.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "document/CGuiSignal.h"
#include "document/Flag.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/OrvalenViewSupport.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/MouseZoomPanel.h"

namespace graph_command_test {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr int kSignals = 6;

// What an update handler said about a menu entry.
class RecordingCmdUI : public CCmdUI {
public:
    RecordingCmdUI(UINT id, bool forPopup) {
        m_nID = id;
        // Asked on behalf of the pop-up that the entry opens.
        if (forPopup)
            m_pSubMenu = &m_popup;
    }
    void Enable(BOOL on = TRUE) override { enabled = on != FALSE; }
    void SetCheck(int check = 1) override { checked = check; }

    bool enabled = true;
    int checked = -1;  // -1: not set

private:
    CMenu m_popup;
};

class GraphCommandTest : public view_test::ViewFrameTest {
protected:
    void SetUp() override {
        ViewFrameTest::SetUp();
        // The numeric data types, as the program registers them at start.
        ASSERT_GT(test::UseNumericPlugins(), 0);
        tools::TraceGeneratorOptions options = doc_test::SmallTrace();
        options.numericSignals = kSignals;
        options.samplePeriod = kSecond;
        OpenInFrame(options);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GE(document->GetSignals().size(), static_cast<std::size_t>(kSignals));
        // The numeric ones only (removed signals live until the document closes).
        for (int i = static_cast<int>(document->GetSignals().size()); i-- > 0;)
            if (!document->GetSignals()[static_cast<std::size_t>(i)]->IsNumericType())
                document->RemoveSignal(i);
        ASSERT_EQ(document->GetSignals().size(), static_cast<std::size_t>(kSignals));
        for (doc::Signal* signal : document->GetSignals()) {
            signal->SetVisible(true);
            signal->SetSelected(false);
            signal->SetBackground(false);
            signal->SetHeight(60);
        }
        original = document->GetSignals();
        start = document->GetStartTime();
        end = document->GetEndTime();
        Context().OnDocumentChange(0, nullptr);
        document->AddView(&recorder);
        ::SetActiveWindow(frame->m_hWnd);
        graph->SetFocus();
        Pump();
    }

    void TearDown() override {
        if (document != nullptr)
            document->RemoveView(&recorder);
        ViewFrameTest::TearDown();
    }

    // The command as a menu sends it.
    void Run(UINT id) {
        graph->SendMessage(WM_COMMAND, id, 0);
        Pump();
    }
    struct EntryState {
        bool enabled;
        int checked;  // -1: not set
    };
    EntryState Update(UINT id, bool forPopup = false) {
        RecordingCmdUI ui(id, forPopup);
        ui.DoUpdate(graph, FALSE);
        return {ui.enabled, ui.checked};
    }

    vis::graph::HorzScrollBarPanel& TimeBar() { return *Context().horzScrollBar; }
    vis::graph::MouseZoomPanel& MouseZoom() { return *Context().mouseZoom; }
    vis::layout::RectI Curves() { return Context().graph->GetRect(); }
    double Scale() { return TimeBar().GetScale(); }
    std::int64_t Left() { return TimeBar().GetPosition(); }

    void Select(std::initializer_list<int> indexes) {
        for (doc::Signal* signal : document->GetSignals())
            signal->SetSelected(false);
        for (int i : indexes)
            document->GetSignals()[static_cast<std::size_t>(i)]->SetSelected(true);
    }
    // The display order as indexes into the original order.
    std::vector<int> Order() {
        std::vector<int> order;
        for (doc::Signal* signal : document->GetSignals())
            order.push_back(static_cast<int>(std::find(original.begin(), original.end(), signal) - original.begin()));
        return order;
    }
    std::vector<bool> Backgrounds() {
        std::vector<bool> flags;
        for (doc::Signal* signal : document->GetSignals())
            flags.push_back(signal->IsBackground());
        return flags;
    }
    void AddCursor(const wchar_t* name, std::int64_t time) {
        ASSERT_TRUE(document->GetFlagList().Add(new doc::Flag(name, time, 0xFF, doc::FlagKind::Flag, true, L"")));
    }
    static void SetRange(doc::Signal* signal, double low, double high) {
        CGuiSignal* gui = signal->GetGuiSignal();
        gui->GetMinProperty()->SetValue(low);
        gui->GetMaxProperty()->SetValue(high);
    }
    static std::vector<double> Range(doc::Signal* signal) {
        CGuiSignal* gui = signal->GetGuiSignal();
        return {gui->GetMinProperty()->GetValue(), gui->GetMaxProperty()->GetValue()};
    }

    // Client points of the graph window on the screen.
    POINT Screen(int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(graph->m_hWnd, &p);
        return p;
    }
    void Move(int x, int y) {
        clock += 10;
        platform::SimulateMouseMove(Screen(x, y), clock);
        Pump();
    }
    void Button(platform::MouseButton button, bool down, int x, int y) {
        clock += 10;
        platform::SimulateMouseButton(button, down, Screen(x, y), clock);
        Pump();
    }
    void Drag(int x0, int y0, int x1, int y1) {
        Move(x0, y0);
        Button(platform::MouseButton::Left, true, x0, y0);
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
        Button(platform::MouseButton::Left, false, x1, y1);
        clock += 1000;  // no double click with the next press
    }
    void Wheel(int delta, int x, int y, int key) {
        platform::SimulateKey(key, true);
        Move(x, y);
        platform::SimulateMouseWheel(delta, Screen(x, y), clock);
        platform::SimulateKey(key, false);
        Pump();
    }
    void Key(int vk, std::initializer_list<int> mods = {}) {
        for (int mod : mods)
            platform::SimulateKey(mod, true);
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        for (int mod : mods)
            platform::SimulateKey(mod, false);
        Pump();
    }

    // Back to the state after SetUp: original order, nothing stacked or
    // selected, no cursors, no modes, the whole range at the initial scale.
    void Reset() {
        document->GetSignals() = original;
        for (doc::Signal* signal : original) {
            signal->SetVisible(true);
            signal->SetSelected(false);
            signal->SetBackground(false);
            signal->SetStackIndex(-1);
            signal->SetHeight(60);
        }
        doc::FlagList& flags = document->GetFlagList();
        for (const wchar_t* name : {L"R", L"B"})
            if (doc::Flag* cursor = flags.FindByName(name))
                flags.DeleteFlag(cursor);
        if (Context().flagPanel)
            Context().flagPanel->EndModes();
        MouseZoom().SetActive(false);
        document->SetEndTime(end);
        TimeBar().SetScale(vis::graph::GraphContext::kInitialScale);
        TimeBar().SetPosition(start);
        Context().OnDocumentChange(0, nullptr);
        Pump();
        recorder.hints.clear();
    }

    // Records the document's updates of its views.
    doc_test::RecordingView recorder;
    std::vector<doc::Signal*> original;
    std::int64_t start = 0;
    std::int64_t end = 0;
    DWORD clock = 1000;
};

}  // namespace graph_command_test
