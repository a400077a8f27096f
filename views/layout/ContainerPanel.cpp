/*
 * Implements the inner nodes of the panel tree: limits, arrangement, painting, saved layouts and
 * mouse events are all passed down to the children. A change of rect or children leads to
 * Relayout, which lets the layout object place the children in the container's rect. Mouse events
 * go to the owner's captured panel first, then to the children under the point, and the remembered
 * hover child is told when the mouse leaves it.
 */
#include "views/layout/ContainerPanel.h"

#include <algorithm>

#include "foundation/renderer/Renderer.h"
#include "views/layout/PanelOwner.h"

namespace vis::layout {

namespace {

// Other flag bits, such as mouse buttons, are masked out before an event is passed on.
constexpr int kForwardedModifiers = kShiftKey | kCtrlKey | kAltKey;

// Rects that merely touch do not overlap: one ending at 100 and one starting at 100 share no
// pixel.
bool OverlapsStrictly(const RectI& a, const RectI& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

}  // namespace

ContainerPanel::ContainerPanel(std::shared_ptr<Layout> layout, int priority, SizeI preferred, SizeI minimum,
                               SizeI maximum)
    : Panel("ContainerPanel", priority, preferred, minimum, maximum), m_layout(std::move(layout)) {}

ContainerPanel::~ContainerPanel() {
    // The captured panel may lie below; it must not outlive the tree in the owner.
    PanelOwner* owner = GetOwner();
    if (owner != nullptr && owner->GetCapturedPanel() != nullptr && Holds(owner->GetCapturedPanel()))
        owner->DropCapturedPanel();
    // Children that others keep alive no longer point back here.
    for (const std::shared_ptr<Panel>& child : m_children)
        if (child->GetParent() == this)
            child->SetParent(nullptr);
}

void ContainerPanel::AddPanels(const PanelList& panels) {
    for (const std::shared_ptr<Panel>& panel : panels) {
        m_children.push_back(panel);
        panel->SetParent(this);
    }
    // Setting the current size again is not redundant: the limits take in the children, so the new
    // panels may have moved them.
    SetSize(GetSize(kHorizontal), kHorizontal);
    SetSize(GetSize(kVertical), kVertical);
    Relayout();
}

// The counter holds the passes still to run. A call during the first pass raises it from 1 to 2
// and returns; the loop then lowers it to 1 and arranges again. The loop ends only after a pass
// that brought no new request.
void ContainerPanel::Relayout() {
    if (m_arrangeCounter++ > 0)
        return;  // the running arrangement makes one more pass
    // If Arrange throws, the counter must still return to 0, or every later call would take the
    // early return and nothing would be arranged again.
    struct ResetOnThrow {
        int& counter;
        ~ResetOnThrow() { counter = 0; }
    } reset{m_arrangeCounter};
    do {
        if (m_layout)
            m_layout->Arrange(m_children, m_rect);
    } while (--m_arrangeCounter > 0);
}

void ContainerPanel::RequestHoverUpdate() { SetTimer(0); }

// Killing the timer after the move makes it fire once per request.
void ContainerPanel::OnTimer(unsigned id) {
    HandleMouse(kMouseMove, GetCursorPos(), GetModifierKeys(), 0);
    KillTimer(id);
}

int ContainerPanel::GetMinSize(int dim, std::int64_t priority) const {
    const int own = Panel::GetMinSize(dim, priority);
    return m_layout ? std::max(own, m_layout->GetMinSize(m_children, dim, -1)) : own;
}

int ContainerPanel::GetMaxSize(int dim, std::int64_t priority) const {
    const int own = Panel::GetMaxSize(dim, priority);
    return m_layout ? std::min(own, m_layout->GetMaxSize(m_children, dim, -1)) : own;
}

void ContainerPanel::SetRect(const RectI& rect) {
    m_rect = rect;
    Relayout();
}

rapidjson::Value ContainerPanel::SaveLayout(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value panels(rapidjson::kArrayType);
    for (const std::shared_ptr<Panel>& child : m_children)
        panels.PushBack(child->SaveLayout(allocator), allocator);
    rapidjson::Value record(rapidjson::kObjectType);
    record.AddMember("panels", panels, allocator);
    return record;
}

// Records are matched to children by position, so the count must agree and the order must be the
// one saved. When a child rejects its record, the children before it keep what they have loaded.
bool ContainerPanel::LoadLayout(const rapidjson::Value& value) {
    if (!value.IsObject())
        return false;
    const auto panels = value.FindMember("panels");
    if (panels == value.MemberEnd() || !panels->value.IsArray() || panels->value.Size() != m_children.size())
        return false;
    for (rapidjson::SizeType i = 0; i < panels->value.Size(); ++i)
        if (!m_children[i]->LoadLayout(panels->value[i]))
            return false;
    return true;
}

void ContainerPanel::Paint(common::renderer::Renderer& renderer, const RectI& update) {
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        const RectI& rect = (*child)->GetRect();
        if (!OverlapsStrictly(update, rect))
            continue;
        // Without the reset, each clip would be intersected with the previous sibling's and cut
        // the child off. The last child's clip stays set on return.
        renderer.ResetClip();
        renderer.IntersectClip(rect.left, rect.top, rect.right, rect.bottom);
        (*child)->Paint(renderer, update);
    }
}

bool ContainerPanel::HandleMouse(int kind, PointI point, int flags, int delta) {
    flags &= kForwardedModifiers;
    PanelOwner* owner = GetOwner();
    Panel* captured = owner != nullptr ? owner->GetCapturedPanel() : nullptr;
    // A captured panel gets the event even when the point lies outside it. Excluding this
    // container prevents endless recursion when it holds the capture itself.
    if (captured != nullptr && captured != this)
        return captured->HandleMouse(kind, point, flags, delta);

    if (m_hoverChild && (kind == kMouseLeave || !m_hoverChild->Contains(point))) {
        // Cleared first: the leave may route the mouse here again.
        const std::shared_ptr<Panel> left = std::move(m_hoverChild);
        m_hoverChild.reset();
        left->HandleMouse(kMouseLeave, PointI{}, 0, 0);
    }
    if (kind == kMouseLeave)
        return false;

    // A copy: a handler may add children.
    const PanelList children = m_children;
    for (const std::shared_ptr<Panel>& child : children) {
        if (!child->Contains(point))
            continue;
        // The wheel leaves the hover child alone. For other events each child tried takes over the
        // hover, so it stays with the one that handled the event, or with the last one under the
        // point.
        if (kind != kMouseWheel)
            m_hoverChild = child;
        if (child->HandleMouse(kind, point, flags, delta))
            return true;
    }
    return false;
}

// Climbs the parent links from panel instead of searching the children; null gives false.
bool ContainerPanel::Holds(const Panel* panel) const {
    for (; panel != nullptr; panel = panel->GetParent())
        if (panel == this)
            return true;
    return false;
}

}  // namespace vis::layout
