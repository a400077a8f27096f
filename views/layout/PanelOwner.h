// PanelOwner is the window that hosts a tree of panels: it paints the root,
// feeds it the mouse and offers repaints, drawing outside painting, mouse
// capture, cursors, timers, the cursor position and the modifier keys.
#pragma once

#include "foundation/renderer/RendererTypes.h"

namespace common::renderer {
class Renderer;
}

namespace vis::layout {

class Panel;

class PanelOwner {
public:
    // Cursor kinds of SetCursor; 3 and above are the window's own cursors.
    static constexpr int kArrowCursor = 0;
    static constexpr int kNorthSouthCursor = 1;
    static constexpr int kWestEastCursor = 2;

    virtual ~PanelOwner() = default;

    // Repaints the panel's rect, or the whole window for null. May be called
    // from any thread (render workers ask for repaints).
    virtual void Invalidate(Panel* panel) = 0;
    // A renderer for drawing outside painting; null while one is out.
    virtual common::renderer::Renderer* CreateRenderer() = 0;
    virtual void ReleaseRenderer(common::renderer::Renderer* renderer) = 0;
    // The window's mouse capture.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetCursor(int kind) = 0;
    // A timer that calls the panel's OnTimer with the returned id.
    virtual unsigned SetTimer(unsigned milliseconds, Panel* panel) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // In client coordinates.
    virtual common::renderer::PointI GetCursorPos() = 0;
    // Shift 4, Ctrl 8, Alt 0x1000, or-ed.
    virtual int GetModifierKeys() = 0;

    // The panel of this window's tree that holds the mouse capture, or null.
    Panel* GetCapturedPanel() const { return m_capturedPanel; }
    // The window lost the capture (a pop-up menu, a message box) or is going
    // away: forgets the captured panel and sends it a leave, so that it ends
    // whatever it was dragging. Later mouse input routes normally again.
    void DropCapturedPanel();

private:
    friend class Panel;

    // Each window keeps its own: a captured panel never receives the mouse of
    // another window, and never outlives its tree here (Panel clears it).
    Panel* m_capturedPanel = nullptr;  // not owned
};

}  // namespace vis::layout
