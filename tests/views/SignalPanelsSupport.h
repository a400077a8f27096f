// A graph context over a generated document with six numeric signals, owned
// by the fake window of the layout tests and laid out at 800 x 600: the
// header and axis columns as the graph builds them, driven by mouse input
// into the tree and by the fake window's timers. The view records every
// update of the document with its argument.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/COrvalenDoc.h"
#include "foundation/renderer/GraphEx.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/FakePanelOwner.h"
#include "tests/views/SelectionPattern.h"
#include "views/graph/GraphContext.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/VertScrollBarPanel.h"

namespace views_test {

using vis::graph::GraphContext;
using vis::layout::kCtrlKey;
using vis::layout::kShiftKey;

constexpr int kPanelSignals = 6;
constexpr int kRowHeight = 40;

// Records the hints and their arguments.
class ArgumentView : public doc_test::RecordingView {
public:
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
        RecordingView::OnUpdate(sender, hint, object);
        updates.emplace_back(hint, reinterpret_cast<std::intptr_t>(object));
    }
    std::vector<std::pair<LPARAM, std::intptr_t>> updates;
};

// The program's numeric data types, registered before each test.
inline void RegisterNumericTypes() { test::UseNumericPlugins(); }

class SignalPanelsTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        GraphEx_Init();
        RegisterNumericTypes();
        tools::TraceGeneratorOptions options = doc_test::SmallTrace();
        options.numericSignals = kPanelSignals;
        document = Open(Generate("panels.ovtrace", options), &view);
        ASSERT_NE(document, nullptr);
        // Only the numeric signals stay (the others are kept alive until the
        // document closes): in display order DOUBLE, DINT, INT, REAL, DWORD, WORD.
        for (int i = static_cast<int>(document->GetSignals().size()); i-- > 0;)
            if (!At(i).IsNumericType())
                document->RemoveSignal(i);
        ASSERT_EQ(document->GetSignals().size(), static_cast<std::size_t>(kPanelSignals));
        for (doc::Signal* signal : document->GetSignals()) {
            signal->SetVisible(true);
            signal->SetSelected(false);
            signal->SetBackground(false);
            signal->SetStackIndex(-1);
            signal->SetHeight(kRowHeight);
        }
        document->SetCurrentIndex(-1);
        document->SetAnchorIndex(-1);
        BuildContext(nullptr);
    }
    void TearDown() override {
        context.reset();
        if (document != nullptr)
            Close(document);
        GraphEx_Exit();
        DocumentTest::TearDown();
    }

    // (Re)builds the tree; pane: the window as the context sees it (menus
    // and focus), or null.
    void BuildContext(COrvalenVisWnd* pane) {
        context.reset();
        context = std::make_unique<GraphContext>(nullptr, pane, measuring, document);
        context->SetOwner(&owner);
        context->BuildPanels(true, true);
        context->SetRect(RectI{0, 0, 800, 600});
        context->OnDocumentChange(kHintOpened, nullptr);
        view.updates.clear();
        view.hints.clear();
    }

    vis::graph::SignalHeaderPanel& Header() { return *context->signalHeader; }
    vis::graph::SignalAxisPanel& Axis() { return *context->signalAxis; }
    doc::Signal& At(int i) { return *document->GetSignals()[static_cast<std::size_t>(i)]; }
    int IndexOf(const doc::Signal* signal) {
        const auto& signals = document->GetSignals();
        return static_cast<int>(std::find(signals.begin(), signals.end(), signal) - signals.begin());
    }

    // dy pixels below the top of row r of a panel, x pixels into it: the
    // rows start 5 pixels below the panel's top and lie 5 apart; the rows
    // before r are unstacked visible signals in list order, not scrolled.
    PointI RowPoint(const vis::layout::Panel& panel, int row, int x = 40, int dy = kRowHeight / 2) {
        const RectI rect = panel.GetRect();
        int top = rect.top + 5;
        for (int i = 0; i < row; ++i)
            top += At(i).GetHeight() + 5;
        return PointI{rect.left + x, top + dy};
    }
    bool Mouse(int kind, PointI point, int flags = 0, int delta = 0) {
        return context->HandleMouse(kind, point, flags, delta);
    }
    void Click(PointI point, int flags = 0) {
        Mouse(vis::layout::kLButtonDown, point, flags);
        Mouse(vis::layout::kLButtonUp, point, flags);
    }

    // One character per signal in list order: 's' selected, '.' not, 'h' hidden.
    std::string Selection() { return views_test::SelectionPattern(document->GetSignals()); }
    void SetSelection(const std::string& pattern) { views_test::ApplySelectionPattern(document->GetSignals(), pattern); }
    // The signals' original numbers (their places at the start) in list order.
    std::string Order() {
        std::string order;
        for (doc::Signal* signal : document->GetSignals())
            order += static_cast<char>('0' + (std::find(original.begin(), original.end(), signal) - original.begin()));
        return order;
    }
    void RememberOrder() { original = document->GetSignals(); }
    // Stacks the signals of list positions first to last (every one but the
    // last drawn behind the next), under stack number stack.
    void Stack(int first, int last, int stack) {
        for (int i = first; i <= last; ++i) {
            At(i).SetStackIndex(stack);
            At(i).SetBackground(i < last);
        }
    }

    ArgumentView view;
    COrvalenDoc* document = nullptr;
    test::RecordingRenderer measuring{16, 16};
    FakePanelOwner owner;
    std::unique_ptr<GraphContext> context;
    std::vector<doc::Signal*> original;
};

}  // namespace views_test
