// Panel is a rectangle of the window that a layout places: it has a preferred,
// a minimum and a maximum size and a priority that decides who gives up space
// first, paints itself and takes mouse input. Concrete panels derive from it;
// ContainerPanel holds children. Everything runs on the user-interface thread.
#pragma once

#include <cstdint>

#include <rapidjson/document.h>

#include "foundation/renderer/RendererTypes.h"
#include "views/layout/LayoutEntity.h"

namespace common::renderer {
class Renderer;
}

namespace vis::layout {

class ContainerPanel;
class PanelOwner;

using common::renderer::PointI;
using common::renderer::RectI;
using common::renderer::SizeI;

// Mouse input kinds of HandleMouse.
enum MouseKind : int {
    kLButtonDown = 1,
    kLButtonUp = 2,
    kLButtonDblClk = 3,
    kMButtonDown = 4,
    kMButtonUp = 5,
    kMButtonDblClk = 6,
    kRButtonDown = 7,
    kRButtonUp = 8,
    kRButtonDblClk = 9,
    kMouseMove = 10,
    kMouseLeave = 11,
    kMouseWheel = 12,
};

// Modifier flags of mouse input; only these reach panels.
constexpr int kShiftKey = 4;
constexpr int kCtrlKey = 8;
constexpr int kAltKey = 0x1000;

// The width (dim 0) or height (dim 1) of a size pair.
constexpr int& Component(SizeI& size, int dim) { return dim == kHorizontal ? size.width : size.height; }
constexpr int Component(const SizeI& size, int dim) { return dim == kHorizontal ? size.width : size.height; }

class Panel : public LayoutEntity {
public:
    // The preferred size is clamped into [minimum, maximum] (the maximum wins);
    // the rect starts at the origin with the preferred size.
    Panel(const char* name, int priority, SizeI preferred, SizeI minimum, SizeI maximum);
    ~Panel() override;
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    int GetSize(int dim) const override;
    // Clamps into the own limits, then moves the right (or bottom) edge.
    void SetSize(int value, int dim) override;
    // The priority freeze: asked with the priority of a round along the
    // parent's axis, a panel of another priority answers its current size,
    // and a panel of priority above 0 never grows beyond its preferred size.
    int GetMinSize(int dim, std::int64_t priority) const override;
    int GetMaxSize(int dim, std::int64_t priority) const override;
    // Stores the rectangle as it comes, without clamping.
    virtual void SetRect(const RectI& rect);

    // The record {"width", "height", "preferredWidth", "preferredHeight"}.
    virtual rapidjson::Value SaveLayout(rapidjson::Document::AllocatorType& allocator) const;
    // False for a malformed record; sizes loaded so far stay.
    virtual bool LoadLayout(const rapidjson::Value& value);

    // update is the rectangle to repaint, in the owner's client coordinates.
    virtual void Paint(common::renderer::Renderer& renderer, const RectI& update) {}
    virtual void OnTimer(unsigned id) {}
    virtual void UpdateCursor(PointI point, int flags) {}
    // Mouse slots: true when handled.
    virtual bool OnLButtonDown(PointI point, int flags) { return false; }
    virtual bool OnLButtonUp(PointI point, int flags) { return false; }
    virtual bool OnLButtonDblClk(PointI point, int flags) { return false; }
    virtual bool OnMButtonDown(PointI point, int flags) { return false; }
    virtual bool OnMButtonUp(PointI point, int flags) { return false; }
    virtual bool OnMButtonDblClk(PointI point, int flags) { return false; }
    virtual bool OnRButtonDown(PointI point, int flags) { return false; }
    virtual bool OnRButtonUp(PointI point, int flags) { return false; }
    virtual bool OnRButtonDblClk(PointI point, int flags) { return false; }
    virtual bool OnMouseMove(PointI point, int flags) { return false; }
    virtual void OnMouseLeave() {}
    virtual bool OnMouseWheel(PointI point, int flags, int delta) { return false; }
    virtual bool OnKeyDown(unsigned key, int flags) { return false; }
    // The one entry of mouse input: calls the slot of the kind, then
    // UpdateCursor, and returns the slot's result (true for a leave, false for
    // an unknown kind).
    virtual bool HandleMouse(int kind, PointI point, int flags, int delta);

    const char* GetName() const { return m_name; }
    const RectI& GetRect() const { return m_rect; }
    int GetPriority() const { return m_priority; }
    int GetPreferredSize(int dim) const { return Component(m_preferred, dim); }
    // Not clamped.
    void SetPreferredSize(int value, int dim) { Component(m_preferred, dim) = value; }
    // Each changes a limit, then re-clamps this panel and every ancestor with
    // its current size (without arranging: callers relayout what they changed).
    void SetFixedSize(int value, int dim);
    void SetMinSize(int value, int dim);
    void SetMaxSize(int value, int dim);
    int GetOwnMinSize(int dim) const { return Component(m_minimum, dim); }
    int GetOwnMaxSize(int dim) const { return Component(m_maximum, dim); }

    ContainerPanel* GetParent() const { return m_parent; }
    void SetParent(ContainerPanel* parent) { m_parent = parent; }
    void SetOwner(PanelOwner* owner) { m_owner = owner; }
    // The owner of the first panel up the parent chain that has one, or null.
    PanelOwner* GetOwner() const;

    bool Contains(PointI point) const;
    bool HasArea() const { return m_rect.right > m_rect.left && m_rect.bottom > m_rect.top; }

    // Forwarders to the owner; without one they do nothing (or return null or 0).
    void Invalidate();
    common::renderer::Renderer* CreateRenderer();
    void ReleaseRenderer(common::renderer::Renderer* renderer);
    // Makes this panel the owner's captured panel and returns the one before.
    Panel* SetCapture();
    // Clears the owner's captured panel and releases the window's capture.
    void ReleaseCapture();
    // This panel is the owner's captured panel.
    bool HasCapture() const;
    void SetCursor(int kind);
    unsigned SetTimer(unsigned milliseconds);
    void KillTimer(unsigned id);
    PointI GetCursorPos();
    int GetModifierKeys();

protected:
    // Where the layout of the parent runs along dim (it holds the panel's
    // siblings along that axis).
    bool ParentRunsAlong(int dim) const;

    RectI m_rect;

private:
    // Implementation details follow.
    void ReclampUpTheTree();

    const char* m_name;  // for diagnostics
    SizeI m_preferred;
    int m_priority;
    ContainerPanel* m_parent = nullptr;  // not owned
    PanelOwner* m_owner = nullptr;       // not owned; set on the root only
    SizeI m_minimum;
    SizeI m_maximum;
};

}  // namespace vis::layout
