// What the docking sources share: the frame's sides and their dock bars.
#pragma once

#include "platform/afxwin/docking.h"

namespace platform::afx {

// A frame side: its alignment, its dock bar's id and the dock bar's bar
// style (its border faces the frame's inside).
struct DockSide {
    DWORD align;
    UINT id;
    DWORD barStyle;
};
// In the order EnableDocking makes them, which is the order RepositionBars
// lays them out: top and bottom take the whole width, left and right what
// is left between them.
inline constexpr DockSide kDockSides[] = {
    {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

// Posted to a floating frame whose dock bar lost its last bar: the frame goes
// once the handler that emptied it has returned.
constexpr UINT kReleaseIfEmpty = 0x037F;

// The frame a window stands in: its nearest parent that is a CFrameWnd.
CFrameWnd* ParentFrameOf(const CWnd* wnd);

// How far docked bars overlap each other and the dock bar's edges: the
// system's border twice, in pixels.
int DoubleBorder();

}  // namespace platform::afx
