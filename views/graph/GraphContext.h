// GraphContext is the root of the graph window's panel tree and the one object
// every graph panel reaches for shared state: the document it shows, the pixel
// metrics, the colours, the caption and time-axis icons, the main panels, the
// two small records the graph commands and the time snapping run on, and the
// window that owns the tree. It builds the tree once (BuildPanels), keeps the
// column widths and row heights, fans document changes out to the panels and
// keeps its widths and scroll position in the document's "VisGraph" element.
//
// Panels keep a plain pointer to their context; the context lives as long as
// its window, and the panels go with it. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "document/Cursors.h"
#include "foundation/renderer/Bitmap.h"
#include "foundation/renderer/Color.h"
#include "platform/win32/types.h"
#include "views/graph/GraphCommands.h"
#include "views/graph/GraphMetrics.h"
#include "views/graph/TimeAligner.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/GripPanel.h"

class CObject;
class COrvalenVisWnd;
class CVisGraphNg;

namespace common::renderer {
class Renderer;
}
namespace DM {
class XmlString;
}
namespace doc {
class Document;
class FlagListEntry;
}  // namespace doc

namespace vis::graph {

class EmptyPanel;
class FlagPanel;
class GraphPanel;
class HorzScrollBarPanel;
class MouseZoomPanel;
class SampleBarPanel;
class SignalAxisPanel;
class SignalHeaderPanel;
class StaticHeaderPanel;
class TimeAxisHeaderPanel;
class TimeAxisPanel;
class VertScrollBarPanel;

using common::renderer::Color;
using layout::PointI;
using layout::RectI;
using layout::SizeI;

// Indexes of GraphContext::captionIcons and timeAxisIcons, with their images.
enum CaptionIcon : int {
    kNegativeOffsetIcon = 0,  // PNG 476
    kPositiveOffsetIcon = 1,  // PNG 475
    kLinkedCornerIcon = 2,    // PNG 465
    kFileStateIcon = 3,       // PNG 466
    kFileStateHotIcon = 4,    // PNG 467
};
enum TimeAxisIcon : int {
    kDayIcon = 0,    // PNG 141
    kNightIcon = 1,  // PNG 142
};

class GraphContext : public layout::ContainerPanel {
public:
    // The initial scale: 2^-27 x (1 + 2^-52) pixels per ns.
    static const double kInitialScale;
    // Bounds of TimeToX.
    static constexpr int kCoordinateLimit = 30000;

    // window and pane are the same graph window, seen as itself and as its
    // pane base (CVisGraphNg passes this twice); both may be null in tests.
    // renderer: a temporary one on the screen, used here only to load the
    // icons and to measure the bold stock font. document may be null.
    GraphContext(CVisGraphNg* window, COrvalenVisWnd* pane, common::renderer::Renderer& renderer,
                 doc::Document* document);
    ~GraphContext() override;

    // Builds the tree once. showSampleBar: the sample bar's state; without
    // one, the program-wide switch.
    void BuildPanels(bool withFlagPanel, std::optional<bool> showSampleBar = std::nullopt);

    // The time at x (clamped into the curve area), in ns.
    std::int64_t XToTime(int x) const;
    // The x of a time, clamped into [-30000, 30000].
    int TimeToX(std::int64_t time) const;
    // The owning window has the keyboard focus.
    bool IsGraphFocused() const;
    // The program-wide sample-bar switch.
    static bool IsSampleBarShown();

    // The window forwards its document updates here (hints of UpdateHint).
    void OnDocumentChange(LPARAM hint, CObject* data);
    // Announces a change that a panel or command made: updates every view of
    // the document (this window too), then as RefreshToolBoxes.
    void NotifyPanels(const void* sender, LPARAM hint, CObject* argument);
    // The tool-box part of NotifyPanels alone.
    void RefreshToolBoxes(const void* sender, LPARAM hint, CObject* argument);
    // The document's signals changed their order: the boxes that list them follow.
    void TellBoxesSignalsMoved(const void* sender);

    // The element "VisGraph" inside the writer's current element; the result
    // of closing it. With choices, what a person chose of it: the axis
    // column's width, while it follows its labels, as the built-in one.
    bool WriteMetaData(DM::XmlString& writer, bool choices = false) const;
    // Reads "VisGraph" when the reader's current element has one; a missing
    // child is counted as the reader's error, and what came before stays.
    bool ReadMetaData(DM::XmlString& reader);

    // The flag list entry that the window's flag commands act on.
    void SetContextFlag(doc::FlagListEntry* flag);

    void SetHeaderWidth(int width);
    void SetAxisWidth(int width);
    // A width chosen (stored in the trace, fitted by a double click): the bar
    // no longer follows its texts.
    void SetSampleBarWidth(int width);
    // The width the sample bar's texts want while nobody chose one: the bar
    // takes it, but never more than the curves beside it keep, also when
    // the window's size changes.
    void FitSampleBarToTexts(int width);
    void SetRect(const RectI& rect) override;
    // When a trace opens, the axis column and the sample bar take the widths
    // of their texts unless the user chose theirs; the axis column follows
    // its labels on, until the user drags its grip (the sample bar, whose
    // values change with the cursors, follows only the rows shown).
    void FitColumnsWhenOpened();
    void FitColumnsToTexts(bool withSampleBar);
    // Fixed height of the bottom row (time-axis header, axis filler, time axis).
    void SetTimeAxisHeight(int height);
    void ShowSampleBar(bool show);
    // Height of the top row: the chain-dimensioning lanes, or 0 when hide.
    void UpdateChainRows(bool hide);
    // Lays the context out, repaints it and lets hover follow.
    void Relayout();
    // Repaints what shows the time offset and scale: the curve block (curves,
    // sample bar, the flags and the mouse zoom over them, the time axis) at
    // the next paint, and the time bar at once where the owner lends a
    // renderer (else at the next paint too). The header and value-axis
    // columns show none of it.
    void InvalidateTimeView();
    // Sends WM_COMMAND with id to the window; 0 without one.
    LRESULT SendCommand(int id);

    // The graph window's pane base; null without a window.
    COrvalenVisWnd* GetPane() const { return m_pane; }

    // --- Main panels (shared with the containers that hold them)
    std::shared_ptr<StaticHeaderPanel> staticHeader;
    std::shared_ptr<SignalHeaderPanel> signalHeader;
    std::shared_ptr<TimeAxisHeaderPanel> timeAxisHeader;
    std::shared_ptr<EmptyPanel> axisTopFiller;
    std::shared_ptr<SignalAxisPanel> signalAxis;
    std::shared_ptr<EmptyPanel> axisBottomFiller;
    std::shared_ptr<EmptyPanel> graphTopFiller;
    std::shared_ptr<GraphPanel> graph;
    std::shared_ptr<SampleBarPanel> sampleBar;
    std::shared_ptr<TimeAxisPanel> timeAxis;
    std::shared_ptr<VertScrollBarPanel> vertScrollBar;
    std::shared_ptr<HorzScrollBarPanel> horzScrollBar;  // time offset and scale of the view
    std::shared_ptr<MouseZoomPanel> mouseZoom;
    std::shared_ptr<FlagPanel> flagPanel;  // null when built without one
    std::shared_ptr<layout::GripPanel> sampleBarGrip;
    std::shared_ptr<layout::ContainerPanel> headerColumn;
    std::shared_ptr<layout::ContainerPanel> axisColumn;

    GraphMetrics metrics;

    // --- Colours (0x00RRGGBB)
    Color cursorRColor = Color::FromColorRef(doc::kRedCursorColor);
    Color cursorBColor = Color::FromColorRef(doc::kBlueCursorColor);
    Color highlightColor;   // the system highlight colour
    Color backgroundColor;  // the system window colour; every panel's background
    Color dropMarkColor{0};
    Color flagHighlightColor;  // the system highlight colour
    Color flagOutlineColor{0};
    layout::GripPanel::Colors gripColors;           // beside the header and axis columns
    layout::GripPanel::Colors sampleBarGripColors;  // before the sample bar
    std::array<Color, 6> timeAxisColors;
    CellStyles rowStyles = kCellStyles;  // by CellStyleIndex

    // --- Auxiliary records and references
    GraphCommands commands;
    TimeAligner aligner;
    std::array<std::unique_ptr<common::renderer::Bitmap>, 5> captionIcons;  // by CaptionIcon
    std::array<std::unique_ptr<common::renderer::Bitmap>, 2> timeAxisIcons;  // by TimeAxisIcon
    CVisGraphNg* window;  // not owned
    CVisGraphNg* sender;  // the same window, as the sender of notifications
    doc::Document* document;  // not owned; null without a document

private:
    // Implementation details follow.
    void ReadSystemColors();
    void LoadIcons(common::renderer::Renderer& renderer);
    void SetColumnWidth(layout::Panel& column, int width);
    void KeepSampleBarBesideCurves();
    void SetRowHeight(layout::Panel& first, layout::Panel& second, layout::Panel& third, int height);

    COrvalenVisWnd* m_pane;  // the window as its pane base; not owned
    bool m_axisFollowsLabels = false;      // the axis column's width is its labels'
    bool m_sampleBarFollowsTexts = false;  // the sample bar's width is its texts'
    bool m_sampleBarFittedToValues = false;  // ... measured when the trace had samples
    int m_sampleBarTextWidth = 0;  // what the texts want while the bar follows them; 0: no such width
};

}  // namespace vis::graph
