// A table pane over an open generated trace in a popup window, the active
// pane of a view that records the document's updates; input comes through
// the window layer's simulated mouse and keys, and what the pane drew is read
// back from its window surface.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginManager.h"
#include "document/COrvalenDoc.h"
#include "document/CGuiSignal.h"
#include "document/Flag.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/PaneTestSupport.h"
#include "views/CVisTable.h"

namespace table_test {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// The built-in plug-ins of the generated numeric types, registered before
// each test, so that cells show values; the types that other tests of this program give
// plug-ins of their own (5, 9 and 13) are left to them.
inline CPluginInfo* TableTypeInfo(int index, CPluginDllInfo* container) {
    CPluginInfo* info = CreateBuiltinTypePluginInfo(index, container);
    if (info != nullptr && (info->m_dataTypeId == 5 || info->m_dataTypeId == 9 || info->m_dataTypeId == 13)) {
        delete info;
        return nullptr;
    }
    return info;
}

inline void RegisterTablePlugins() {
    CPluginDllInfo* builtIn = nullptr;
    GetNumericPluginContainerDllInfo(&builtIn);  // also makes the marker images
    static CPluginDllInfo container(nullptr, nullptr, 24, TableTypeInfo);
    test::UsePlugins(container);
}

// Records the document's updates and hands them to the active pane, as the
// document view does with its panes.
class TableView : public pane_test::TestView {
public:
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
        TestView::OnUpdate(sender, hint, object);
        if (table != nullptr)
            table->OnDocUpdate(sender, hint, object);
    }
    // Commands reach the pane first, then the view and its document.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override {
        if (table != nullptr && table->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        return TestView::OnCmdMsg(id, code, extra, handlerInfo);
    }
    CVisTable* table = nullptr;
};

class TableTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        GraphEx_Init();
        RegisterTablePlugins();
    }
    // Opens a trace of signals numeric signals with samples samples each
    // (1 ms apart) and shows its table.
    void Show(int signals = 3, std::int64_t samples = 300, int width = kWidth, int height = kHeight) {
        tools::TraceGeneratorOptions options = doc_test::SmallTrace();
        options.numericSignals = static_cast<std::uint32_t>(signals);
        options.samplesPerSignal = samples;
        options.sources = 1;
        document = Open(Generate("table.ovtrace", options), &view);
        ASSERT_NE(document, nullptr);
        while (document->GetSignals().size() > static_cast<std::size_t>(signals))
            document->RemoveSignal(signals);  // kept alive until the document closes
        ShowDocument(width, height);
    }
    // Shows the open document's table, every signal visible and none selected.
    void ShowDocument(int width = kWidth, int height = kHeight) {
        for (doc::Signal* signal : document->GetSignals()) {
            signal->SetVisible(true);
            signal->SetSelected(false);
        }
        document->SetCurrentIndex(-1);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, width, height, nullptr,
                                    nullptr));
        table = new CVisTable(&view);
        view.activePane = table;
        view.table = table;
        ASSERT_TRUE(table->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, 1));
        ::SetActiveWindow(parent.m_hWnd);
        table->SetFocus();
        Paint();
        view.hints.clear();
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        view.table = nullptr;
        if (table != nullptr) {
            table->DestroyWindow();
            delete table;
        }
        parent.DestroyWindow();
        Pump();
        if (document != nullptr)
            Close(document);
        GraphEx_Exit();
        DocumentTest::TearDown();
    }

    static void Pump() { test::PumpMessages(); }
    void Paint() {
        Pump();
        table->UpdateWindow();
    }
    void Key(int vk) {
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        Paint();
    }
    COLORREF Pixel(int x, int y) const { return platform::GetWindowPixel(table->m_hWnd, x, y); }
    // The top of a painted row.
    int RowTop(int row) const { return table->GetHeaderHeight() + 7 + table->GetRowHeight() * row; }
    // The time of the row n rows from time (clamped to the document's rows).
    std::int64_t Step(std::int64_t time, int n) const {
        return table->BuildTable(time, std::abs(n) + 1).StepRows(n);
    }
    // The text of signal column at time as the row model gives it.
    std::wstring Cell(std::int64_t at, int column) const {
        const CVisTable::CTable rows = table->BuildTable(at, 1);
        for (const auto& cell : rows.GetRows().at(at).cells)
            if (cell.column == column)
                return cell.text;
        return L"";
    }
    std::int64_t LastRow() const { return table->BuildTable(document->GetEndTime(), 1).StepRows(0); }
    doc::Flag* AddFlag(const std::wstring& name, std::int64_t time, COLORREF colour,
                       doc::FlagKind kind = doc::FlagKind::Flag) {
        auto* flag = new doc::Flag(name, time, colour, kind, true, L"");
        document->GetFlagList().Add(flag);
        return flag;
    }
    void Redraw() {
        table->StopJobs();
        Paint();
    }
    void Command(UINT id) {
        table->SendMessage(WM_COMMAND, id);
        Paint();
    }

    test::RecordingToolBoxHub hub;
    TableView view;
    COrvalenDoc* document = nullptr;
    CWnd parent;
    CVisTable* table = nullptr;
};

}  // namespace table_test
