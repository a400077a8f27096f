/*
 * Keeps a panel's rectangle, limits and preferred size, answers the size queries of layouts and
 * passes mouse input to the slots. The current size is not stored separately but read from the
 * rectangle. Capture, timers, cursor and repainting go through the owner, which GetOwner finds by
 * walking up the parents, so they take effect only in a tree attached to one. The captured panel
 * is a single pointer in the owner that all panels under it share.
 */
#include "views/layout/Panel.h"

#include <algorithm>

#include "views/layout/Clamping.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/PanelOwner.h"

namespace vis::layout {

namespace {

// SaveLayout and LoadLayout pair these names with their values by index, so the order must match
// in all three places.
constexpr const char* kSizeMembers[4] = {"width", "height", "preferredWidth", "preferredHeight"};

}  // namespace

void PanelOwner::DropCapturedPanel() {
    Panel* panel = m_capturedPanel;
    // Cleared before the leave is sent, so the panel's handler already finds the capture gone and
    // does not release it, as GripPanel::EndDrag shows.
    m_capturedPanel = nullptr;
    if (panel != nullptr)
        panel->HandleMouse(kMouseLeave, PointI{}, 0, 0);
}

Panel::Panel(const char* name, int priority, SizeI preferred, SizeI minimum, SizeI maximum)
    : m_name(name), m_priority(priority), m_minimum(minimum), m_maximum(maximum) {
    // Only the constructor clamps the preferred size; SetPreferredSize and LoadLayout store it as
    // given, which is why GetMaxSize clamps it again.
    m_preferred.width = ClampMinimumFirst(preferred.width, minimum.width, maximum.width);
    m_preferred.height = ClampMinimumFirst(preferred.height, minimum.height, maximum.height);
    m_rect = RectI{0, 0, m_preferred.width, m_preferred.height};
}

// GetOwner follows m_parent, so a parent must still exist here or have been reset with SetParent
// before it went away.
Panel::~Panel() {
    // A captured panel that goes away must not receive the owner's next event.
    if (PanelOwner* owner = GetOwner(); owner != nullptr && owner->m_capturedPanel == this)
        owner->m_capturedPanel = nullptr;
}

int Panel::GetSize(int dim) const { return dim == kHorizontal ? m_rect.Width() : m_rect.Height(); }

void Panel::SetSize(int value, int dim) {
    // The left or top edge stays: a panel at left 20 with a maximum of 300, asked for 400, ends at
    // right 320. The limit queries are virtual, so a derived class's answer counts here.
    value = ClampMaximumFirst(value, GetMinSize(dim, -1), GetMaxSize(dim, -1));
    if (dim == kHorizontal)
        m_rect.right = m_rect.left + value;
    else
        m_rect.bottom = m_rect.top + value;
}

// False for a root and for a parent without a layout, so their panels answer with their own limits
// whatever the priority.
bool Panel::ParentRunsAlong(int dim) const {
    return m_parent != nullptr && m_parent->GetLayout() != nullptr && m_parent->GetLayout()->RunsAlong(dim);
}

int Panel::GetMinSize(int dim, std::int64_t priority) const {
    if (priority < 0 || !ParentRunsAlong(dim))
        return GetOwnMinSize(dim);
    // Minimum and maximum both equal the current size then, which leaves DistributeSizes no room
    // to change this panel.
    if (m_priority != priority)
        return GetSize(dim);  // frozen for this round
    return GetOwnMinSize(dim);
}

int Panel::GetMaxSize(int dim, std::int64_t priority) const {
    if (priority < 0 || !ParentRunsAlong(dim))
        return GetOwnMaxSize(dim);
    if (m_priority != priority)
        return GetSize(dim);
    // With a preferred size of 120 and limits of 50..300, a panel of priority 0 may grow to 300,
    // while one of priority 2 may shrink to 50 but grow only to 120.
    if (m_priority == 0)
        return GetOwnMaxSize(dim);
    // A panel with a priority keeps to its preferred size.
    return ClampMaximumFirst(GetPreferredSize(dim), GetOwnMinSize(dim), GetOwnMaxSize(dim));
}

void Panel::SetRect(const RectI& rect) { m_rect = rect; }

rapidjson::Value Panel::SaveLayout(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value record(rapidjson::kObjectType);
    const int values[4] = {GetSize(kHorizontal), GetSize(kVertical), m_preferred.width, m_preferred.height};
    // StringRef keeps a pointer instead of copying the name, which works because the names are
    // string literals that live as long as the program.
    for (int i = 0; i < 4; ++i)
        record.AddMember(rapidjson::StringRef(kSizeMembers[i]), values[i], allocator);
    return record;
}

bool Panel::LoadLayout(const rapidjson::Value& value) {
    if (!value.IsObject())
        return false;
    // All four members are read and checked before the first is applied, so a record without
    // preferredHeight, or with 200.5 for a width, changes nothing.
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto member = value.FindMember(kSizeMembers[i]);
        if (member == value.MemberEnd() || !member->value.IsInt())
            return false;
        values[i] = member->value.GetInt();
    }
    // The current sizes pass through the limits in SetSize, while the preferred ones below are
    // taken as they are.
    SetSize(values[0], kHorizontal);
    SetSize(values[1], kVertical);
    m_preferred = SizeI{values[2], values[3]};
    return true;
}

bool Panel::HandleMouse(int kind, PointI point, int flags, int delta) {
    bool handled = false;
    switch (kind) {
    case kLButtonDown:
        handled = OnLButtonDown(point, flags);
        break;
    case kLButtonUp:
        handled = OnLButtonUp(point, flags);
        break;
    case kLButtonDblClk:
        handled = OnLButtonDblClk(point, flags);
        break;
    case kMButtonDown:
        handled = OnMButtonDown(point, flags);
        break;
    case kMButtonUp:
        handled = OnMButtonUp(point, flags);
        break;
    case kMButtonDblClk:
        handled = OnMButtonDblClk(point, flags);
        break;
    case kRButtonDown:
        handled = OnRButtonDown(point, flags);
        break;
    case kRButtonUp:
        handled = OnRButtonUp(point, flags);
        break;
    case kRButtonDblClk:
        handled = OnRButtonDblClk(point, flags);
        break;
    case kMouseMove:
        handled = OnMouseMove(point, flags);
        break;
    case kMouseLeave:
        OnMouseLeave();
        handled = true;
        break;
    case kMouseWheel:
        // The cast restores the sign: a delta of 65416 (0xFF88) becomes -120.
        handled = OnMouseWheel(point, flags, static_cast<short>(delta));  // the wheel's 16-bit delta
        break;
    default:
        break;
    }
    // Runs after the slot so that the cursor follows the state the slot has just set, and for
    // unknown kinds too. A slot must therefore not destroy its own panel.
    UpdateCursor(point, flags);
    return handled;
}

// Setting the current size again applies the changed limits. It works from the panel upwards, so
// an ancestor whose limits depend on its children sees them already adjusted.
void Panel::ReclampUpTheTree() {
    for (Panel* panel = this; panel != nullptr; panel = panel->m_parent) {
        panel->SetSize(panel->GetSize(kHorizontal), kHorizontal);
        panel->SetSize(panel->GetSize(kVertical), kVertical);
    }
}

void Panel::SetFixedSize(int value, int dim) {
    Component(m_minimum, dim) = value;
    Component(m_maximum, dim) = value;
    ReclampUpTheTree();
}

void Panel::SetMaxSize(int value, int dim) {
    // A maximum below the minimum is raised to it: with a minimum of 50, a request for 30 gives
    // 50.
    Component(m_maximum, dim) = std::max(value, GetOwnMinSize(dim));
    ReclampUpTheTree();
}

void Panel::SetMinSize(int value, int dim) {
    // Held within 0 and the maximum. To move limits of 50..100 up to 200..300, set the maximum
    // first, or the minimum stops at 100.
    Component(m_minimum, dim) = ClampMinimumFirst(value, 0, GetOwnMaxSize(dim));
    ReclampUpTheTree();
}

PanelOwner* Panel::GetOwner() const {
    for (const Panel* panel = this; panel != nullptr; panel = panel->m_parent)
        if (panel->m_owner != nullptr)
            return panel->m_owner;
    return nullptr;
}

bool Panel::Contains(PointI point) const {
    // The right and bottom edges are excluded, so of two neighbours meeting at x = 266 only the
    // second contains that point.
    return point.x >= m_rect.left && point.x < m_rect.right && point.y >= m_rect.top && point.y < m_rect.bottom;
}

void Panel::Invalidate() {
    if (PanelOwner* owner = GetOwner())
        owner->Invalidate(this);
}

// Null without an owner, so callers must check the result.
common::renderer::Renderer* Panel::CreateRenderer() {
    PanelOwner* owner = GetOwner();
    return owner != nullptr ? owner->CreateRenderer() : nullptr;
}

void Panel::ReleaseRenderer(common::renderer::Renderer* renderer) {
    // The renderer goes back through the owner, so it must be released while the panel is still
    // attached.
    if (PanelOwner* owner = GetOwner())
        owner->ReleaseRenderer(renderer);
}

Panel* Panel::SetCapture() {
    PanelOwner* owner = GetOwner();
    if (owner == nullptr)
        return nullptr;
    // Null means either that no panel had the capture or that there is no owner. The previous
    // panel gets no leave from this method.
    Panel* previous = owner->m_capturedPanel;
    owner->m_capturedPanel = this;
    owner->SetCapture();
    return previous;
}

void Panel::ReleaseCapture() {
    if (PanelOwner* owner = GetOwner()) {
        // Clears the pointer whichever panel holds the capture, so a caller that may have lost it
        // should check first. It is cleared before the window's release, so a DropCapturedPanel
        // during that call finds no panel to notify.
        owner->m_capturedPanel = nullptr;
        owner->ReleaseCapture();
    }
}

bool Panel::HasCapture() const {
    const PanelOwner* owner = GetOwner();
    return owner != nullptr && owner->GetCapturedPanel() == this;
}

void Panel::SetCursor(int kind) {
    if (PanelOwner* owner = GetOwner())
        owner->SetCursor(kind);
}

unsigned Panel::SetTimer(unsigned milliseconds) {
    PanelOwner* owner = GetOwner();
    // 0 stands for no timer; GripPanel relies on this and tries again at the next mouse move.
    return owner != nullptr ? owner->SetTimer(milliseconds, this) : 0;
}

void Panel::KillTimer(unsigned id) {
    if (PanelOwner* owner = GetOwner())
        owner->KillTimer(id);
}

PointI Panel::GetCursorPos() {
    PanelOwner* owner = GetOwner();
    // Without an owner the result is the origin, which cannot be told from a real position there.
    return owner != nullptr ? owner->GetCursorPos() : PointI{};
}

int Panel::GetModifierKeys() {
    PanelOwner* owner = GetOwner();
    return owner != nullptr ? owner->GetModifierKeys() : 0;
}

}  // namespace vis::layout
