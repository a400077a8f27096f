// The graph window's commands and their update rules: each call builds a
// map from command id to what the command does (or to its rule) and runs the
// entry for the id, so the table below is the whole command set of the graph.
#include <functional>
#include <map>

#include "app/services/ViewValues.h"
#include "document/Document.h"
#include "resources/resource.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphContext.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/MouseZoomPanel.h"
#include "views/graph/SignalAxisPanel.h"

namespace {

using Mode = vis::graph::HorzScrollBarPanel::Mode;

// The menu entry of a command whose pop-up the class library asks about
// opens that pop-up rather than standing for the command.
bool AsksForPopup(const CCmdUI* ui) { return ui->m_pSubMenu != nullptr; }

}  // namespace

BOOL CVisGraphNg::OnCommandRange(UINT id) {
    vis::graph::GraphContext& c = m_context;
    vis::graph::GraphCommands& commands = c.commands;
    vis::graph::HorzScrollBarPanel& timeBar = *c.horzScrollBar;
    vis::graph::FlagPanel* flags = c.flagPanel.get();
    vis::graph::MouseZoomPanel& mouseZoom = *c.mouseZoom;
    ViewValues& switches = ViewValues::Instance();
    // The flag strip's commands need the strip; a graph without one ignores them.
    const auto withFlags = [flags](const std::function<void(vis::graph::FlagPanel&)>& run) {
        return [flags, run] {
            if (flags != nullptr)
                run(*flags);
        };
    };

    const std::map<UINT, std::function<void()>> table = {
        {ID_ZOOM_IN, [&] { timeBar.ZoomIn(); }},
        {ID_ZOOM_OUT, [&] { timeBar.ZoomOut(); }},
        {ID_ZOOM_ALL_SIGNAL_DATA, [&] { commands.ZoomToAllSignalData(); }},
        {ID_ZOOM_WHOLE_DOCUMENT, [&] { commands.ZoomToWholeDocument(); }},
        {ID_ZOOM_CURSORS, [&] { commands.ZoomToCursors(); }},
        {ID_MOUSE_ZOOM,
         [&] {
             if (flags != nullptr)
                 flags->EndModes();
             mouseZoom.SetActive(!mouseZoom.IsActive());
         }},
        {ID_SCROLL_RANGE_WHOLE_DOCUMENT, [&] { timeBar.SetMode(Mode::kWholeDocument); }},
        {ID_SCROLL_RANGE_DAY, [&] { timeBar.SetMode(Mode::kOneDay); }},
        {ID_SCROLL_RANGE_HOUR, [&] { timeBar.SetMode(Mode::kOneHour); }},
        {ID_SCROLL_RANGE_MINUTE, [&] { timeBar.SetMode(Mode::kOneMinute); }},
        {ID_SCROLL_RANGE_SECOND, [&] { timeBar.SetMode(Mode::kOneSecond); }},
        {ID_ARRANGE_IN_STACK, [&] { commands.ArrangeInStack(); }},
        {ID_REMOVE_FROM_STACK, [&] { commands.RemoveFromStack(); }},
        {ID_ARRANGE_IN_STACK_ALIGNED, [&] { commands.ArrangeInStackAligned(); }},
        {ID_VIEW_SAMPLE_BAR, [&] { c.ShowSampleBar(!vis::graph::GraphContext::IsSampleBarShown()); }},
        {ID_FLAG_RENAME, [&] { OnRename(); }},
        {ID_SET_FLAGS, withFlags([&](vis::graph::FlagPanel& f) {
             mouseZoom.SetActive(false);
             f.SetFlagMode(!f.IsFlagMode());
         })},
        {ID_MEASURE_BINARY_SIGNALS, withFlags([&](vis::graph::FlagPanel& f) {
             mouseZoom.SetActive(false);
             f.SetBinaryMode(!f.IsBinaryMode());
         })},
        {ID_MEASURE_TIME_SPANS, withFlags([&](vis::graph::FlagPanel& f) {
             mouseZoom.SetActive(false);
             f.SetTimeSpanMode(!f.IsTimeSpanMode());
         })},
        {ID_ALIGN_FLAGS, [&] { switches.alignAtFlags = !switches.alignAtFlags; }},
        {ID_ALIGN_FEATURES, [&] { switches.alignAtFeatures = !switches.alignAtFeatures; }},
        {ID_ALIGN_SAMPLES, [&] { switches.alignAtSamples = !switches.alignAtSamples; }},
        {ID_OPTIMIZE_SIGNAL_HEIGHTS, [&] { commands.OptimizeSignalHeights(); }},
        {ID_TABLE_VIEW_AT_TIME, withFlags([&](vis::graph::FlagPanel& f) {
             auto* view = dynamic_cast<COrvalenView*>(GetView());
             if (view == nullptr)
                 return;
             view->SendMessage(WM_COMMAND, ID_VIEW_TABLE, 0);
             view->ScrollToTime(f.GetMenuTime(), false);
         })},
        {ID_PLACE_NEW_FLAG, withFlags([&](vis::graph::FlagPanel& f) {
             CString name;
             name.LoadString(IDS_FLAG_NEW_FLAG);
             f.PlaceFlag(name.GetString(), c.highlightColor);
         })},
        {ID_PLACE_CURSOR_R, withFlags([](vis::graph::FlagPanel& f) { f.PlaceCursor(doc::Cursor::Red); })},
        {ID_PLACE_CURSOR_B, withFlags([](vis::graph::FlagPanel& f) { f.PlaceCursor(doc::Cursor::Blue); })},
        {ID_BEGIN_OF_DOCUMENT, [&] { timeBar.ScrollToBegin(); }},
        {ID_END_OF_DOCUMENT, [&] { timeBar.ScrollToEnd(); }},
        {ID_RANGE_FROM_VISIBLE_TIME, [&] { c.signalAxis->RangeFromVisibleTime(); }},
        {ID_RANGE_FROM_DOCUMENT, [&] { c.signalAxis->RangeFromDocument(); }},
    };
    const auto entry = table.find(id);
    if (entry == table.end())
        return FALSE;
    // A window without a document has nothing to work on.
    if (c.document != nullptr)
        entry->second();
    return TRUE;
}

void CVisGraphNg::OnUpdateCommandRange(CCmdUI* ui) {
    vis::graph::GraphContext& c = m_context;
    const vis::graph::GraphCommands& commands = c.commands;
    const vis::graph::HorzScrollBarPanel& timeBar = *c.horzScrollBar;
    const vis::graph::FlagPanel* flags = c.flagPanel.get();
    const ViewValues& switches = ViewValues::Instance();
    const bool emptyRange = c.document == nullptr || c.document->IsTimeRangeEmpty();
    const auto flagMode = [&](bool on) {
        ui->Enable(!emptyRange);
        ui->SetCheck(on ? 1 : 0);
    };

    const std::map<UINT, std::function<void()>> table = {
        // The first entry of the "&Zoom" pop-up: asked for the pop-up, the
        // pop-up's own entry stays enabled.
        {ID_ZOOM_IN, [&] { ui->Enable(AsksForPopup(ui) || timeBar.CanZoomIn()); }},
        {ID_ZOOM_OUT, [&] { ui->Enable(timeBar.CanZoomOut()); }},
        {ID_ZOOM_CURSORS, [&] { ui->Enable(commands.AreCursorsSet()); }},
        {ID_ZOOM_ALL_SIGNAL_DATA, [&] { ui->Enable(!emptyRange && commands.HasVisibleSignals()); }},
        {ID_MOUSE_ZOOM, [&] { ui->SetCheck(c.mouseZoom->IsActive() ? 1 : 0); }},
        {ID_VIEW_SAMPLE_BAR, [&] { ui->SetCheck(vis::graph::GraphContext::IsSampleBarShown() ? 1 : 0); }},
        {ID_SET_FLAGS, [&] { flagMode(flags != nullptr && flags->IsFlagMode()); }},
        {ID_MEASURE_BINARY_SIGNALS, [&] { flagMode(flags != nullptr && flags->IsBinaryMode()); }},
        {ID_MEASURE_TIME_SPANS, [&] { flagMode(flags != nullptr && flags->IsTimeSpanMode()); }},
        // The first entry of the "Align at" pop-up: nothing for the pop-up.
        {ID_ALIGN_FLAGS,
         [&] {
             if (!AsksForPopup(ui))
                 ui->SetCheck(switches.alignAtFlags ? 1 : 0);
         }},
        {ID_ALIGN_FEATURES, [&] { ui->SetCheck(switches.alignAtFeatures ? 1 : 0); }},
        {ID_ALIGN_SAMPLES, [&] { ui->SetCheck(switches.alignAtSamples ? 1 : 0); }},
        {ID_ARRANGE_IN_STACK, [&] { ui->Enable(commands.CanArrangeInStack()); }},
        {ID_REMOVE_FROM_STACK, [&] { ui->Enable(commands.CanRemoveFromStack()); }},
        {ID_ARRANGE_IN_STACK_ALIGNED, [&] { ui->Enable(commands.CanArrangeInStackAligned()); }},
        {ID_OPTIMIZE_SIGNAL_HEIGHTS, [&] { ui->Enable(commands.HasVisibleSignals()); }},
    };
    // Commands without a rule of their own are always enabled; so is one
    // whose rule only sets its check mark.
    ui->Enable(c.document != nullptr);
    const auto entry = table.find(ui->m_nID);
    if (entry != table.end() && c.document != nullptr)
        entry->second();
}
