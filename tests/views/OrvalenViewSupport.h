// A document's view in a test frame, as the document template makes it: a
// generated trace opened as a document, a frame window that creates its
// COrvalenView (which makes the graph pane) and the views' first update.
// Tests reach the view, the graph window and its panel tree's context.
// Input comes through the window layer's simulated mouse and keys.
#pragma once

#include <gtest/gtest.h>

#include "document/COrvalenDoc.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/PumpMessages.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"

namespace view_test {

class ViewFrameTest : public doc_test::DocumentTest {
protected:
    // The frame's outer size.
    static constexpr int kFrameWidth = 1280;
    static constexpr int kFrameHeight = 800;

    void SetUp() override {
        DocumentTest::SetUp();
        GraphEx_Init();
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            platform::SimulateKey(key, false);
        if (document != nullptr)
            Close(document);  // closes the frame, which deletes the view and its panes
        document = nullptr;
        Pump();
        GraphEx_Exit();
        DocumentTest::TearDown();
    }

    // Generates and opens the trace, then shows it in a new frame.
    void OpenInFrame(const tools::TraceGeneratorOptions& options = doc_test::SmallTrace()) {
        document = Open(Generate("view.ovtrace", options));
        ASSERT_NE(document, nullptr);
        MakeFrame();
    }
    void MakeFrame() {
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(COrvalenView);
        context.m_pCurrentDoc = document;
        frame = new CFrameWnd;  // deletes itself when its window goes
        ASSERT_TRUE(frame->Create(nullptr, L"View", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, kFrameWidth, kFrameHeight), nullptr, nullptr, 0, &context));
        frame->InitialUpdateFrame(document, TRUE);
        view = dynamic_cast<COrvalenView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        graph = view->GetGraph();
        ASSERT_NE(graph, nullptr);
        Pump();
    }

    vis::graph::GraphContext& Context() { return graph->GetContext(); }

    static void Pump() { test::PumpMessages(); }
    // Paints what is invalid and reads a pixel of a window's surface.
    static COLORREF Pixel(CWnd& window, int x, int y) {
        ::UpdateWindow(window.m_hWnd);
        Pump();
        return platform::GetWindowPixel(window.m_hWnd, x, y);
    }

    COrvalenDoc* document = nullptr;
    CFrameWnd* frame = nullptr;  // owned by its window
    COrvalenView* view = nullptr;
    CVisGraphNg* graph = nullptr;
};

}  // namespace view_test
