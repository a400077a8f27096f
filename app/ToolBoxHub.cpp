// The main frame's six tool boxes: their creation, how the rest of the
// program finds, shows and notifies them (the frame is the tool-box hub), and
// the commands that show, hide and lay them out.
#include "app/CMainFrame.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "toolboxes/ToolBoxStates.h"
#include "toolboxes/flags/CDescriptionToolBox.h"
#include "toolboxes/flags/CFlagToolBox.h"
#include "toolboxes/measure/CMeasureToolBox.h"
#include "toolboxes/properties/CPropertyToolBox.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "toolboxes/video/CVideoToolBox.h"

namespace {

constexpr int kFirstToolBox = kFlagsToolBox;
constexpr int kToolBoxCount = 6;

// Creation order: the boxes' ids with their titles.
struct ToolBoxTitle {
    int id;
    UINT title;
};
constexpr ToolBoxTitle kToolBoxTitles[] = {
    {kFlagsToolBox, IDS_FLAGS_TOOLBOX},          {kMeasureToolBox, IDS_MEASURE_TOOLBOX},
    {kPropertiesToolBox, IDS_PROPERTIES_TOOLBOX}, {kFlagDescriptionToolBox, IDS_FLAG_DESCRIPTION_TOOLBOX},
    {kVideoToolBox, IDS_VIDEO_TOOLBOX},          {kSignalsToolBox, IDS_SIGNALS_TOOLBOX},
};

// The menu commands that show or hide a box.
struct ToolBoxCommand {
    UINT command;
    int id;
};
constexpr ToolBoxCommand kToggleCommands[] = {
    {ID_VIEW_FLAGS_BOX, kFlagsToolBox},     {ID_VIEW_MEASURE_BOX, kMeasureToolBox},
    {ID_VIEW_SIGNALS_BOX, kSignalsToolBox}, {ID_VIEW_PROPERTIES_BOX, kPropertiesToolBox},
    {ID_VIEW_FLAG_DESCRIPTION_BOX, kFlagDescriptionToolBox}, {ID_VIEW_VIDEO_BOX, kVideoToolBox},
};
// The keys F, M, P and V of a document window.
constexpr ToolBoxCommand kShowCommands[] = {
    {ID_SHOW_FLAGS_BOX, kFlagsToolBox},
    {ID_SHOW_MEASURE_BOX, kMeasureToolBox},
    {ID_SHOW_PROPERTIES_BOX, kPropertiesToolBox},
    {ID_SHOW_VIDEO_BOX, kVideoToolBox},
};

template <size_t N>
int BoxOfCommand(const ToolBoxCommand (&commands)[N], UINT command) {
    for (const ToolBoxCommand& c : commands)
        if (c.command == command)
            return c.id;
    return 0;
}

// The program's box of an id; each box's own class takes its place here.
std::unique_ptr<CToolBox> MakeProgramToolBox(int id) {
    if (id == kFlagsToolBox)
        return std::make_unique<CFlagToolBox>();
    if (id == kMeasureToolBox)
        return std::make_unique<CMeasureToolBox>();
    if (id == kPropertiesToolBox)
        return std::make_unique<CPropertyToolBox>();
    if (id == kFlagDescriptionToolBox)
        return std::make_unique<CDescriptionToolBox>();
    if (id == kVideoToolBox)
        return std::make_unique<CVideoToolBox>();
    if (id == kSignalsToolBox)
        return std::make_unique<CSignalToolBox>();
    return std::make_unique<CToolBox>();
}

CMainFrame::ToolBoxMaker& Maker() {
    static CMainFrame::ToolBoxMaker maker;
    return maker;
}

CMainFrame::FlashFunction g_flash = nullptr;

void Flash(CWnd* window) {
    if (window == nullptr)
        return;
    if (g_flash != nullptr)
        g_flash(window);
    else
        GraphEx_FlashWindowRect(window);
}

// Whether sender is this box: callers pass the box itself, as its own class
// or as the tool-box base.
bool IsSender(const CToolBox* box, const void* sender) {
    return sender != nullptr &&
           (sender == static_cast<const void*>(box) || sender == dynamic_cast<const void*>(box));
}

bool IsShown(const CToolBox* box) { return box != nullptr && box->GetSafeHwnd() != nullptr && box->IsWindowVisible(); }

// The box with the interface Box, unless it is the sender (and fromItself is
// false) or, with visible, its window is hidden.
template <class Box>
Box* Answering(CToolBox* box, const void* sender, bool visible, bool fromItself = false) {
    if (box == nullptr || (!fromItself && IsSender(box, sender)) || (visible && !IsShown(box)))
        return nullptr;
    return dynamic_cast<Box*>(box);
}

// The lengths of a row of boxes: each box's share of the frame's width (in
// ninths), at least what the box needs to show its contents whole. Where a
// box needs more than its share, the others give it up in the proportions of
// their shares, and the row is no longer than room (what the dock bar holds),
// so that no box is squeezed below its need when the needs fit. Without such
// a box, the shares as they are: the layout takes what they have more than
// the row holds (the frame's borders) one pixel per box and pass.
std::vector<int> ShareRow(int width, int room, std::span<const int> ninths, std::span<const int> needs) {
    const std::size_t n = ninths.size();
    std::vector<int> lengths(n);
    for (std::size_t i = 0; i < n; ++i)
        lengths[i] = width * ninths[i] / 9;
    const int shares = std::accumulate(lengths.begin(), lengths.end(), 0);
    const int count = static_cast<int>(n);
    const int squeeze = (std::max(shares - room, 0) + count - 1) / count;  // per box, at most
    bool needsMore = false;
    for (std::size_t i = 0; i < n; ++i)
        needsMore = needsMore || lengths[i] - squeeze < needs[i];
    if (!needsMore)
        return lengths;
    // The boxes held at their needs, and what the others share.
    const int total = std::min(shares, room);
    std::vector<bool> held(n, false);
    int rest = total, weight = 0;
    for (bool more = true; more;) {
        more = false;
        rest = total;
        weight = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (held[i])
                rest -= needs[i];
            else
                weight += ninths[i];
        }
        for (std::size_t i = 0; i < n && weight > 0; ++i) {
            if (!held[i] && rest * ninths[i] / weight < needs[i]) {
                held[i] = true;
                more = true;
            }
        }
    }
    int shared = 0;
    std::size_t largest = n;
    for (std::size_t i = 0; i < n; ++i) {
        lengths[i] = held[i] ? needs[i] : rest * ninths[i] / weight;
        if (!held[i]) {
            shared += lengths[i];
            if (largest == n || ninths[i] > ninths[largest])
                largest = i;
        }
    }
    // What the divisions left over goes to the box of the largest share.
    if (largest < n)
        lengths[largest] += rest - shared;
    return lengths;
}

}  // namespace

CMainFrame::~CMainFrame() { RemoveToolBoxHub(); }

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    auto* signals = dynamic_cast<CSignalToolBox*>(GetBox(kSignalsToolBox));
    if (signals != nullptr && signals->GetSafeHwnd() != nullptr && signals->HandlesCommand(nID) &&
        signals->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CToolBox* properties = GetBox(kPropertiesToolBox);
    if (properties != nullptr && properties->GetSafeHwnd() != nullptr && properties->IsWindowVisible() &&
        properties->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    auto* signals = dynamic_cast<CSignalToolBox*>(GetBox(kSignalsToolBox));
    if (signals != nullptr && signals->GetSafeHwnd() != nullptr && signals->HandlesCommand(LOWORD(wParam)) &&
        signals->OnCommand(wParam, lParam))
        return TRUE;
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

CMainFrame::ToolBoxMaker CMainFrame::SetToolBoxMaker(ToolBoxMaker maker) {
    return std::exchange(Maker(), std::move(maker));
}

CMainFrame::FlashFunction CMainFrame::SetFlashFunction(FlashFunction flash) { return std::exchange(g_flash, flash); }

bool CMainFrame::CreateToolBoxes() {
    m_previousHub = SetToolBoxHub(this);
    m_hubInstalled = true;
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    for (const ToolBoxTitle& entry : kToolBoxTitles) {
        std::unique_ptr<CToolBox>& box = m_toolBoxes[static_cast<size_t>(entry.id - kFirstToolBox)];
        box = Maker() ? Maker()(entry.id) : MakeProgramToolBox(entry.id);
        if (!box)
            return false;
        if (!box->Create(LoadText(entry.title), this, static_cast<UINT>(entry.id), kStyle))
            return false;
        box->SetBarStyle(box->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        // Every box of the program sizes by its edges; a box of its own class
        // sets that when its window is made, a plain one gets it here.
        box->SetToolBoxStyle(box->GetToolBoxStyle() | CToolBox::kSizingEdges);
        box->ApplyDefaultSizes();
        if (entry.id == kFlagDescriptionToolBox) {
            if (auto* flags = dynamic_cast<IFlagToolBox*>(GetBox(kFlagsToolBox)))
                flags->SetDescriptionEditor(dynamic_cast<IFlagDescriptionEditor*>(box.get()));
        }
    }
    for (const std::unique_ptr<CToolBox>& box : m_toolBoxes)
        box->EnableDocking(CBRS_ALIGN_ANY);
    return true;
}

void CMainFrame::RemoveToolBoxHub() {
    if (!m_hubInstalled)
        return;
    m_hubInstalled = false;
    // A hub installed after the frame's (a test's) stays.
    IToolBoxHub* current = SetToolBoxHub(m_previousHub);
    if (current != this)
        SetToolBoxHub(current);
}

CToolBox* CMainFrame::GetBox(int id) const {
    if (id < kFirstToolBox || id >= kFirstToolBox + kToolBoxCount)
        return nullptr;
    return m_toolBoxes[static_cast<size_t>(id - kFirstToolBox)].get();
}

CWnd* CMainFrame::GetToolBox(int id) { return GetBox(id); }

CWnd* CMainFrame::ShowToolBox(CFrameWnd* frame, int id, bool flash) {
    CToolBox* box = GetBox(id);
    if (box == nullptr || box->GetSafeHwnd() == nullptr)
        return nullptr;
    if (frame == nullptr)
        frame = this;
    CWnd* previous = CWnd::GetFocus();
    if (!box->IsWindowVisible()) {
        box->KeepSizeOnNextLayout();
        frame->ShowControlBar(box, TRUE, FALSE);
    } else if (box->IsMinimized()) {
        box->Restore();
    } else if (box->IsFloating()) {
        // The floating frame around the box's dock bar, whatever flash says.
        CWnd* dockBar = box->GetParent();
        Flash(dockBar != nullptr ? dockBar->GetParent() : nullptr);
    } else if (flash) {
        Flash(box);
    }
    box->SetFocus();
    return previous;
}

void CMainFrame::ShowFlagInToolBox(CFrameWnd* frame, doc::FlagListEntry* flag) {
    if (auto* flags = dynamic_cast<IFlagToolBox*>(GetBox(kFlagsToolBox)))
        flags->SelectFlag(flag);
    ShowToolBox(frame, kFlagsToolBox, true);
}

void CMainFrame::NotifyToolBoxes(int kind, const void* sender, bool clear) {
    CToolBox* measure = GetBox(kMeasureToolBox);
    auto repaintMeasure = [&] {
        if (Answering<IMeasureToolBox>(measure, sender, true) != nullptr)
            measure->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    };
    auto updateVideo = [&](bool fromItself) {
        if (auto* video = Answering<IVideoToolBox>(GetBox(kVideoToolBox), sender, true, fromItself))
            video->UpdateVideoList(clear);
    };
    switch (kind) {
    case kFlagsToolBox:
        if (auto* flags = Answering<IFlagToolBox>(GetBox(kFlagsToolBox), sender, false))
            flags->UpdateList(clear);
        // Asked of the Flags box, unless the Flag Description box sent it.
        if (!IsSender(GetBox(kFlagDescriptionToolBox), sender)) {
            if (auto* flags = dynamic_cast<IFlagToolBox*>(GetBox(kFlagsToolBox)))
                flags->UpdateDescriptionBox();
        }
        repaintMeasure();
        updateVideo(false);
        break;
    case kMeasureToolBox:
        repaintMeasure();
        updateVideo(false);
        break;
    case kVideoToolBox:
        updateVideo(false);
        break;
    case kPropertiesToolBox:
        if (auto* properties = Answering<IPropertyToolBox>(GetBox(kPropertiesToolBox), sender, true))
            properties->RefreshProperties();
        break;
    case kSignalsToolBox:
        if (auto* signals = Answering<ISignalToolBox>(GetBox(kSignalsToolBox), sender, true))
            signals->UpdateList(clear, true, IsSender(GetBox(kPropertiesToolBox), sender));
        updateVideo(true);
        break;
    default:
        break;
    }
}

LRESULT CMainFrame::OnToolBoxesRecalc(WPARAM wParam, LPARAM lParam) {
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        if (auto* box = dynamic_cast<CToolBox*>(static_cast<CControlBar*>(m_listControlBars.GetNext(pos))))
            box->IdleUpdate();
    }
    return OnIdleUpdateCmdUI(wParam, lParam);
}

BOOL CMainFrame::OnToggleToolBox(UINT nID) {
    const int id = BoxOfCommand(kToggleCommands, nID);
    CToolBox* box = GetBox(id);
    if (box == nullptr || box->GetSafeHwnd() == nullptr)
        return TRUE;
    ToggleBar(*box);
    if (!box->IsWindowVisible())
        return TRUE;
    if (id == kSignalsToolBox) {
        if (auto* signals = dynamic_cast<ISignalToolBox*>(box))
            signals->UpdateList(false, true, false);
    } else if (id == kFlagsToolBox) {
        if (auto* flags = dynamic_cast<IFlagToolBox*>(box))
            flags->UpdateList(false);
    } else if (id == kVideoToolBox) {
        if (auto* video = dynamic_cast<IVideoToolBox*>(box))
            video->UpdateVideoList(false);
    }
    return TRUE;
}

void CMainFrame::OnUpdateToolBox(CCmdUI* pCmdUI) {
    CToolBox* box = GetBox(BoxOfCommand(kToggleCommands, pCmdUI->m_nID));
    pCmdUI->SetCheck(IsShown(box));
}

BOOL CMainFrame::OnShowToolBoxKey(UINT nID) {
    const int id = BoxOfCommand(kShowCommands, nID);
    ShowToolBox(this, id, true);
    if (id == kVideoToolBox) {
        CToolBox* box = GetBox(id);
        if (auto* video = dynamic_cast<IVideoToolBox*>(box); video != nullptr && IsShown(box))
            video->UpdateVideoList(false);
    }
    return TRUE;
}

void CMainFrame::OnResetToolBoxes() {
    CToolBox* properties = GetBox(kPropertiesToolBox);
    CToolBox* flags = GetBox(kFlagsToolBox);
    CToolBox* video = GetBox(kVideoToolBox);
    CToolBox* measure = GetBox(kMeasureToolBox);
    CToolBox* signals = GetBox(kSignalsToolBox);
    CToolBox* description = GetBox(kFlagDescriptionToolBox);
    CToolBox* const placed[] = {properties, flags, video, measure, signals};
    for (CToolBox* box : placed)
        if (box == nullptr || box->GetSafeHwnd() == nullptr || description == nullptr ||
            description->GetSafeHwnd() == nullptr)
            return;

    for (CToolBox* box : placed)
        ShowControlBar(box, TRUE, FALSE);
    for (CToolBox* box : placed)
        box->Restore();
    // Every box's sizes as at the first start, floating ones included; the
    // docked ones of the layout follow.
    for (const std::unique_ptr<CToolBox>& box : m_toolBoxes)
        box->ApplyDefaultSizes();

    DockControlBar(properties, AFX_IDW_DOCKBAR_BOTTOM);
    DockControlBarLeftOf(flags, properties);
    DockControlBarLeftOf(video, flags);
    DockControlBarLeftOf(measure, video);
    DockControlBar(signals, AFX_IDW_DOCKBAR_LEFT);
    // The sizes once the rows are complete: each layout on the way shares a
    // row among the boxes docked so far, which would change them.
    CRect frame;
    GetWindowRect(&frame);
    // Made for the frame's restored size, as at the first start: a maximised
    // frame then shares the room it has more among the boxes.
    CSize size = frame.Size();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (IsZoomed() && GetWindowPlacement(&placement))
        size = CRect(placement.rcNormalPosition).Size();
    const int w = size.cx, h = size.cy;
    // The bottom row: two, four, two and one ninth of the frame's width, a
    // box that needs more for its contents in the font in use taking it from
    // the others; as high as the highest needs, at least a quarter of the
    // frame's height and at most two thirds.
    CToolBox* const row[] = {properties, flags, video, measure};
    constexpr int kNinths[] = {2, 4, 2, 1};
    std::vector<int> needs;
    int thickness = h / 4;
    for (CToolBox* box : row) {
        const CSize content = box->ContentSize(AFX_IDW_DOCKBAR_BOTTOM);
        needs.push_back(content.cx);
        thickness = std::max<int>(thickness, content.cy);
    }
    thickness = std::min(thickness, h * 2 / 3);
    CRect dock;
    properties->m_pDockBar->GetClientRect(&dock);
    // The row's length at which the layout has nothing to share.
    const int room = CToolBox::HorzRowLength(dock.Width(), static_cast<int>(std::size(row)));
    const std::vector<int> lengths = ShareRow(w, room, kNinths, needs);
    for (std::size_t i = 0; i < std::size(row); ++i)
        row[i]->SetHorzSize(CSize(lengths[i], thickness));
    // The Signals box: a fifth of the frame's width, or what its contents
    // need up to a third; as high as the frame.
    const int signalsNeed = signals->ContentSize(AFX_IDW_DOCKBAR_LEFT).cx;
    signals->SetVertSize(CSize(std::max(w / 5, std::min(signalsNeed, w / 3)), h));

    // Un-minimised in its dock bar first: a strip floats with no client area.
    description->Restore();
    FloatControlBar(description, frame.TopLeft() + CPoint(200, 200), CBRS_ALIGN_TOP);
    ShowControlBar(description, FALSE, FALSE);
    // Laid out now, not at the next idle time: whoever looks next sees the boxes placed.
    RecalcLayout();
}

void CMainFrame::OnMinimizeAllToolBoxes() { MinimizeAllToolBoxes(this, true); }

void CMainFrame::OnRestoreAllToolBoxes() { MinimizeAllToolBoxes(this, false); }

void CMainFrame::OnUpdateAllToolBoxes(CCmdUI* pCmdUI) { pCmdUI->Enable(!CollectToolBoxes(this).empty()); }
