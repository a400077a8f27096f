// SignalAxisPanel is the value-axis column between the signal headers and the
// curves. Each row shows one axis per axis group: the visible signals of the
// row that show an axis and share one value range. It is where the user works
// on value ranges: a left click selects an axis's signals, a right click offers
// the range of the visible time span or of the whole document, Shift with the
// wheel zooms a range around the value under the mouse and Shift with a
// middle-button drag moves it. The curve panel's Shift drag and the mouse zoom
// move and zoom ranges through the same calls.
//
// The axis groups are copies built on demand; their signals belong to the
// document. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win32/types.h"
#include "views/layout/Panel.h"

class CSignalAxis;

namespace doc {
class Document;
class Signal;
}

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

// The visible signals of a row that share one value axis.
struct AxisGroup {
    CSignalAxis* axis = nullptr;  // the first member's, which holds the range
    bool anySelected = false;
    bool anyFloatingPoint = false;  // a member has a floating-point data type
    int index = -1;                 // document position of the member added last
    std::vector<doc::Signal*> members;  // display order; not owned
    RectI rectangle;  // the whole row, when the group was found by a point
};

class SignalAxisPanel : public layout::Panel {
public:
    // How long "Value range in visible time range" may search, in ms.
    static constexpr ULONGLONG kRangeSearchMilliseconds = 200;
    // The halo behind the labels of a selected group's axis and the fill
    // behind every axis (0x00RRGGBB).
    static constexpr std::uint32_t kHaloColor = 0x8080FF;
    static constexpr std::uint32_t kAxisBackground = 0xFFFFFF;
    // Cursor kind while a value range is dragged.
    static constexpr int kValueDragCursor = 9;

    SignalAxisPanel(GraphContext* context, int priority);
    ~SignalAxisPanel() override;

    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;
    void UpdateCursor(PointI point, int flags) override;
    bool OnLButtonDown(PointI point, int flags) override;
    bool OnMButtonDown(PointI point, int flags) override;
    bool OnMButtonUp(PointI point, int flags) override;
    bool OnRButtonDown(PointI point, int flags) override;
    bool OnMouseMove(PointI point, int flags) override;
    bool OnMouseWheel(PointI point, int flags, int delta) override;
    // The capture was taken away (a menu, a message box): the drag ends.
    void OnMouseLeave() override;

    // Bound to the double click on the column's grip: makes the column as wide
    // as its widest row of axes needs.
    void FitWidth(PointI point, int flags);
    // The width the axes of all rows need for their labels whole, measured
    // without drawing ((n - 1) gaps and n widest labels + 9 pixels in a row
    // of n axes); 0 when no row shows an axis.
    int NeededWidth();
    // Makes the column as wide as NeededWidth, when some row shows an axis.
    void FitNeededWidth();

    // The axis groups of the document's signals first to last (positions,
    // both included), in the order of their first members.
    std::vector<AxisGroup> BuildAxisGroups(int first, int last) const;
    // The group whose column of its row holds point, with the row's rectangle.
    std::optional<AxisGroup> AxisGroupAt(PointI point) const;
    // Selects exactly the members of the group at point and makes its last
    // member current (hint 8, argument 1).
    std::optional<AxisGroup> SelectAxisGroup(PointI point);

    // Moves each member's range by dy pixels of row (the curves follow the
    // mouse), switches its automatic scaling off and commits it (hint 3).
    void ShiftValueRanges(const std::vector<doc::Signal*>& members, const RectI& row, int dy);
    // Narrows (zoomIn) or widens each member's range by a factor of sqrt(2)
    // around the value at point's row; whole numbers stay whole when every
    // member is an integer type with the same range.
    void ZoomValueRanges(const std::vector<doc::Signal*>& members, const RectI& row, PointI point, bool zoomIn);

    // The menu group's range from its members' whole data.
    void RangeFromDocument();
    // The menu group's range from its members' values in the visible time
    // span, searching for at most kRangeSearchMilliseconds.
    void RangeFromVisibleTime();
    // The same, searching until deadline (a GetTickCount64 value).
    void RangeFromVisibleTime(ULONGLONG deadline);
    // Gives every member of the menu group the range {minimum, maximum};
    // nothing when minimum > maximum (no value was found).
    void ApplyRange(double minimum, double maximum);

    const AxisGroup* GetMenuGroup() const { return m_menuGroup.get(); }
    bool IsDragging() const { return m_dragging; }

private:
    // Implementation details follow.
    RectI AxisArea() const;
    // The range change that every command ends with: automatic scaling off,
    // properties committed, hint 3 for the signal.
    void CommitRange(doc::Signal* signal, double minimum, double maximum, int rounding);
    // Calls visit with each row of the axis area (its rect and its first and
    // last signal's index), top to bottom, until visit returns false.
    void ForEachRow(doc::Document& document,
                    const std::function<bool(const RectI& row, int first, int last)>& visit);
    // Paints (or measures) the axes of one row; the width the row needs.
    int PaintRow(common::renderer::Renderer& renderer, const RectI& row, int first, int last);
    void ShowMenu(PointI point);
    void EndDrag();

    GraphContext* m_context;  // not owned
    bool m_measure = false;
    PointI m_lastMouse;
    bool m_dragging = false;
    std::unique_ptr<AxisGroup> m_dragGroup;
    std::unique_ptr<AxisGroup> m_menuGroup;
};

}  // namespace vis::graph
