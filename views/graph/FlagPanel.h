// FlagPanel is the overlay of the graph that shows and edits the document's
// flags: point flags and the cursors "R" and "B" as lines with name tags,
// chain dimensionings (time measurements) as labelled spans in lanes above the
// curves, binary measurements as labelled spans in a signal's row, and
// shadings as tinted bands. With the mouse it drags flags and cursors, places
// them, builds chain dimensionings and binary measurements in their modes,
// renames a flag on a double click of its tag and opens the flag and graph
// pop-ups. Every change is announced with the flags hint (9).
//
// It lies over the chain strip, the curve area and the time axis, and takes
// mouse input only there (or anywhere while it drags). At most one mode is on.
//
// The hot flag and the chain are pointers into the document's flag list,
// which other windows and tool boxes change too: on the hints 0 and 9 a hot
// flag that is no longer listed is forgotten, and time-span mode ends when its
// chain is gone. A chain without members yet belongs to this panel.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/Cursors.h"
#include "foundation/renderer/Color.h"
#include "resources/resource.h"
#include "views/layout/Panel.h"

namespace doc {
class Flag;
class FlagGroup;
class FlagList;
class FlagListEntry;
}  // namespace doc

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class FlagPanel : public layout::Panel {
public:
    // Commands the panel sends to the graph window.
    static constexpr int kCmdRename = ID_FLAG_RENAME;
    static constexpr int kCmdShowInFlagList = ID_FLAG_SCROLL_TO;
    // Cursor kinds of the graph window.
    static constexpr int kGrabCursor = 4;
    static constexpr int kBinaryCursor = 6;
    static constexpr int kTimeSpanCursor = 7;
    static constexpr int kFlagCursor = 8;
    // Pop-ups of the graph's menu: on the curves, on the time axis.
    static constexpr int kCurvePopup = 0;
    static constexpr int kTimelinePopup = 1;

    FlagPanel(GraphContext* context, int priority);
    // Frees a chain that has no member yet.
    ~FlagPanel() override;

    // --- Modes: each switch ends every mode first.
    // "Set Flags": a left click places a new flag.
    void SetFlagMode(bool on);
    // "Measure Binary Signals": a left click measures a Boolean signal's state.
    void SetBinaryMode(bool on);
    // "Measure Time Spans": left clicks add the points of a new chain
    // dimensioning.
    void SetTimeSpanMode(bool on);
    // Time-span mode adding to an existing chain dimensioning (a group of
    // time measurements, or one of its members); false, with every mode
    // ended, for any other entry.
    bool ContinueChain(doc::FlagListEntry* entry);
    // Ends the mode that is on: a chain left with one point is deleted, an
    // empty one freed. Whether a mode was on.
    bool EndModes();
    bool IsFlagMode() const { return m_flagMode; }
    bool IsBinaryMode() const { return m_binaryMode; }
    bool IsTimeSpanMode() const { return m_timeSpanMode; }
    // Whether entry is (or belongs to) the chain being built.
    bool IsChainInProgress(const doc::FlagListEntry* entry) const;
    // The chain being built lost its last listed point to someone who kept
    // its group for this panel: the panel owns the group from now on and
    // frees it when the chain ends without points. Nothing for another group.
    void KeepEmptiedChain(doc::FlagGroup* group);

    // --- Placing at the menu time (the time of the last right press)
    // Moves the cursor there (making it when missing), snapped; null without
    // a document.
    doc::Flag* PlaceCursor(doc::Cursor cursor);
    // A new visible point flag there, snapped; null when the list is full.
    doc::Flag* PlaceFlag(const std::wstring& name, common::renderer::Color color);
    std::int64_t GetMenuTime() const { return m_menuTime; }
    void SetMenuTime(std::int64_t time) { m_menuTime = time; }

    // The visible flag whose tag lies under point, or null; a cursor's tag
    // wins over the flags drawn after it.
    doc::Flag* FlagTagAt(PointI point);
    // The x ranges {left, right} that the visible tags take in the tag row
    // under the curves (the time axis's date row), left to right.
    std::vector<std::pair<int, int>> TagSpans();
    // The first member of the chain segment under point, or null.
    doc::Flag* ChainSegmentAt(PointI point);
    doc::Flag* GetHotFlag() const { return m_hotFlag; }
    bool IsDragging() const { return m_dragging; }
    // The document's flags changed (hints 0 and 9): forgets what left the list.
    void OnFlagsChanged();

    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;
    void UpdateCursor(PointI point, int flags) override;
    bool OnLButtonDown(PointI point, int flags) override;
    bool OnLButtonUp(PointI point, int flags) override;
    bool OnLButtonDblClk(PointI point, int flags) override;
    bool OnRButtonDown(PointI point, int flags) override;
    bool OnRButtonUp(PointI point, int flags) override { return OnLButtonUp(point, flags); }
    bool OnMouseMove(PointI point, int flags) override;
    bool OnKeyDown(unsigned key, int flags) override;
    bool HandleMouse(int kind, PointI point, int flags, int delta) override;

private:
    // Implementation details follow.
    class Painter;

    doc::FlagList* Flags() const;
    RectI CurveRect() const;
    RectI ChainStripRect() const;
    // The time under x, within the document's time range.
    std::int64_t ClampedTime(int x) const;
    bool IsTimeRangeEmpty() const;
    void Notify();
    // The cursor placed at time, snapped (but not to itself).
    doc::Flag* MoveCursor(doc::Cursor cursor, std::int64_t time);
    // Snaps flag (not listed) to its time and adds it; false when refused.
    bool SnapAndAdd(doc::Flag* flag, std::int64_t time);
    void StartDrag();
    void WarnListFull();
    void AddChainPoint(std::int64_t time);
    void MeasureBinarySignal(PointI point, std::int64_t time);
    void FindHotFlag(PointI point);
    void DragHotFlag(PointI point);
    void ShowFlagMenu(doc::Flag* flag, PointI point);
    void ShowGraphMenu(int popup, PointI point);
    bool IsListed(const doc::Flag* flag) const;
    // The chain still exists: it is ours, or a listed flag belongs to it.
    bool IsChainAlive() const;
    // Forgets the chain; frees it while it is ours.
    void DropChain();
    bool ChainIsOurs() const { return m_chain != nullptr && m_chainOwned; }

    GraphContext* m_context;            // not owned
    doc::Flag* m_hotFlag = nullptr;     // in the flag list; null when none
    doc::FlagGroup* m_chain = nullptr;  // the chain of time-span mode, or null
    bool m_dragging = false;
    bool m_flagMode = false;
    bool m_timeSpanMode = false;
    bool m_binaryMode = false;
    bool m_openedChain = false;  // the last left press selected a chain segment
    std::int64_t m_menuTime = 0;  // ns, the time under the last right press
    bool m_chainOwned = false;    // the chain has no listed member: this panel owns it
};

}  // namespace vis::graph
