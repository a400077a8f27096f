// How the rest of the program reaches the six dockable tool boxes: find one by
// its id, show it, select a flag in the Flags box, and tell the boxes that
// data of one kind changed. The main frame answers while its window exists;
// without it (or in a program without a frame) every box is missing, so there
// is nothing to show or to tell (and a document's default marker style, which
// the Properties box would give, is 11, no marker).
#pragma once

#include "platform/mfc/afx.h"

class CFrameWnd;
class CWnd;

namespace doc {
class FlagListEntry;
}

// The ids of the tool boxes, which are also the kinds of NotifyToolBoxes.
enum ToolBoxId : int {
    kFlagsToolBox = 3000,            // also: time mode or time offsets changed
    kMeasureToolBox = 3001,          // measurement
    kPropertiesToolBox = 3002,       // properties
    kFlagDescriptionToolBox = 3003,  //
    kVideoToolBox = 3004,            // video signal or linked file removed
    kSignalsToolBox = 3005,          // signal list
};

// What answers the calls below.
class IToolBoxHub {
public:
    virtual CWnd* GetToolBox(int id) = 0;
    virtual CWnd* ShowToolBox(CFrameWnd* frame, int id, bool flash) = 0;
    virtual void ShowFlagInToolBox(CFrameWnd* frame, doc::FlagListEntry* flag) = 0;
    virtual void NotifyToolBoxes(int kind, const void* sender, bool clear) = 0;

protected:
    ~IToolBoxHub() = default;
};

// Installs the hub (null: none) and returns the previous one.
IToolBoxHub* SetToolBoxHub(IToolBoxHub* hub);

// The window of the box of an id from 3000 to 3005; null for any other id, or
// while the box does not exist. Callers cross-cast it (dynamic_cast) to the
// box's interface in services/toolboxes/ToolBoxInterfaces.h.
CWnd* GetToolBox(int id);
// The box of an id when it exists and is a window, else null.
CWnd* GetToolBoxWindow(int id);
// Shows, restores or points out the box and gives it the focus; the window
// that had the focus before, or null.
CWnd* ShowToolBox(CFrameWnd* frame, int id, bool flash);
// Selects the flag in the Flags box and shows that box.
void ShowFlagInToolBox(CFrameWnd* frame, doc::FlagListEntry* flag);
// Tells the boxes other than sender that data of a kind (a ToolBoxId)
// changed; with clear, their lists show no document.
void NotifyToolBoxes(int kind, const void* sender, bool clear);
