/*
 * Gives the panes their common handling of signals and flags: selection by keys and mouse,
 * reordering by drag, the context menu and the commands behind it. A derived pane supplies
 * HitTestSignal and RefreshHeader, and the code here turns their answers into changes of the
 * document. A mouse gesture runs from OnSignalMouseDown over OnSignalMouseMove to OnSignalMouseUp,
 * with its state in m_pressed, m_dragging and the modifiers noted at the press, and CancelDrag
 * ends it. Changes of selection finish in OnSignalsChanged, which tells the other views and the
 * tool boxes. Flag commands act on m_contextFlag, which may have been deleted meanwhile and is
 * therefore fetched through ListedContextFlag.
 */
#include "views/COrvalenVisWnd.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "controls/CColorChooser.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "foundation/gui/MenuHelpers.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "views/IPaneView.h"

// The range entries need command ids that are consecutive and in order, because OnSelectSame and
// OnUpdateSelectSame compute an attribute number from the distance to the first id.
BEGIN_MESSAGE_MAP(COrvalenVisWnd, CVisWnd)
    ON_COMMAND(kCmdFlagShowInList, OnFlagShowInList)
    ON_COMMAND(kCmdFlagColor, OnFlagColor)
    ON_COMMAND(kCmdFlagDelete, OnFlagDelete)
    ON_COMMAND(kCmdFlagHide, OnFlagHide)
    ON_COMMAND(kCmdFlagMeasure, OnFlagMeasure)
    ON_COMMAND(kCmdFlagDescription, OnFlagDescription)
    ON_COMMAND(kCmdProperties, OnProperties)
    ON_COMMAND(kCmdSelectAll, OnSelectAll)
    ON_UPDATE_COMMAND_UI(kCmdSelectAll, OnUpdateSelectAll)
    ON_COMMAND(kCmdInvertSelection, OnInvertSelection)
    ON_UPDATE_COMMAND_UI(kCmdInvertSelection, OnUpdateSelectAll)
    ON_COMMAND_RANGE(kCmdSelectSameType, kCmdSelectSameOffset, OnSelectSame)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdSelectSameType, kCmdSelectSameOffset, OnUpdateSelectSame)
    ON_COMMAND(kCmdHideSignals, OnHideSignals)
    ON_UPDATE_COMMAND_UI(kCmdHideSignals, OnUpdateAnySelected)
    ON_COMMAND(kCmdFormatAutomatically, OnFormatAutomatically)
    ON_UPDATE_COMMAND_UI(kCmdFormatAutomatically, OnUpdateFormatAutomatically)
    ON_COMMAND(kCmdResetTimeOffset, OnResetTimeOffset)
    ON_UPDATE_COMMAND_UI(kCmdResetTimeOffset, OnUpdateResetTimeOffset)
    ON_COMMAND_RANGE(kCmdShiftRToB, kCmdShiftBToR, OnShiftCursors)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdShiftRToB, kCmdShiftBToR, OnUpdateShiftCursors)
    ON_COMMAND(kCmdGoToBegin, OnGoToBegin)
    ON_COMMAND(kCmdGoToEnd, OnGoToEnd)
END_MESSAGE_MAP()

int COrvalenVisWnd::s_instances = 0;

namespace {

// Gives null for a missing view as well as for a document of another class; the handlers for keys
// and mouse check for that.
COrvalenDoc* DocumentOf(CView* view) { return view ? dynamic_cast<COrvalenDoc*>(view->GetDocument()) : nullptr; }

// The high bit tells whether the key is down; the low bit is only the toggle state.
bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

COrvalenVisWnd::COrvalenVisWnd(CView* view, bool coInitialize, bool secondBuffer)
    : CVisWnd(DocumentOf(view), coInitialize, secondBuffer), m_view(view) {
    // The first pane loads the resources that all panes share and the last one destroyed frees
    // them. The count is a plain int, so panes must be created and destroyed on one thread.
    if (s_instances++ == 0)
        LoadClassResources();
}

COrvalenVisWnd::~COrvalenVisWnd() {
    if (--s_instances == 0)
        FreeClassResources();
}

void COrvalenVisWnd::GetMinMaxInfo(MINMAXINFO*) {}
// With this default a press counts as one on empty space, and ShowContextMenu shows nothing.
int COrvalenVisWnd::HitTestSignal(CPoint) { return -1; }
void COrvalenVisWnd::RefreshHeader(bool, bool) {}

BOOL COrvalenVisWnd::PreTranslateMessage(MSG* msg) {
    // Keys typed into the open editor must not reach the accelerators.
    if (m_editor.GetSafeHwnd() != nullptr && msg->message >= WM_KEYFIRST && msg->message <= WM_SYSDEADCHAR) {
        // The message is delivered here by hand. TranslateMessage is still needed, since it
        // produces the WM_CHAR messages that bring the editor its text; TRUE then keeps the
        // message from being processed a second time.
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    return CVisWnd::PreTranslateMessage(msg);
}

void COrvalenVisWnd::OnDocUpdate(CView* sender, LPARAM hint, CObject* data) {
    // These hints can mean that flags have gone, so a context flag no longer in the list is
    // forgotten before the base class reacts.
    if (hint == kHintAll || hint == kHintFlags)
        ListedContextFlag();
    CVisWnd::OnDocUpdate(sender, hint, data);
}

doc::FlagListEntry* COrvalenVisWnd::GetContextFlag() { return ListedContextFlag(); }

// Returns m_contextFlag if the document's list still holds it, as a flag or as the group of one,
// and otherwise clears it. The flag commands call this first and do nothing on null.
doc::FlagListEntry* COrvalenVisWnd::ListedContextFlag() {
    COrvalenDoc* document = GetDocument();
    if (m_contextFlag == nullptr || document == nullptr)
        return m_contextFlag = nullptr;
    // Compares addresses only: the entry may have been freed already.
    for (const doc::Flag* flag : document->GetFlagList())
        if (static_cast<const doc::FlagListEntry*>(flag) == m_contextFlag ||
            static_cast<const doc::FlagListEntry*>(flag->GetGroup()) == m_contextFlag)
            return m_contextFlag;
    // Cleared, so that a new entry that happens to get the same address later is not taken for the
    // old one.
    return m_contextFlag = nullptr;
}

bool COrvalenVisWnd::IsActivePane() {
    // The view is asked through IPaneView, a second base beside CView, which is why this takes a
    // dynamic_cast.
    auto* view = dynamic_cast<IPaneView*>(m_view);
    return view != nullptr && view->GetActivePane() == this;
}

CFrameWnd* COrvalenVisWnd::MainFrame() { return dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }

// Mode 0 withdraws this pane's selection from the box, and only if the box shows this pane's. The
// other modes hand over the current selection if the conditions below allow it.
void COrvalenVisWnd::UpdatePropertyToolBox(int mode) {
    auto* box = dynamic_cast<IPropertyToolBox*>(GetToolBoxWindow(kPropertiesToolBox));
    if (box == nullptr)
        return;
    if (mode == 0) {
        if (box->GetSelectionOwner() == this) {
            IPropertyToolBox::Selection none;
            box->SetSelection(nullptr, none);
        }
        return;
    }
    // Only the panes of the document window the user works in feed the box.
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || m_view == nullptr || GetActiveDocumentView() != m_view)
        return;
    // Mode 1 refreshes a box this pane already feeds, even while the focus is elsewhere, for
    // instance in the box itself. Taking the box over from another owner needs the focus.
    if ((mode == 1 && box->GetSelectionOwner() == this) || (m_hWnd != nullptr && ::GetFocus() == m_hWnd)) {
        IPropertyToolBox::Selection selection = document->GetSelectedSignals();
        box->SetSelection(this, selection);
    }
}

void COrvalenVisWnd::OnSignalsChanged(CView* sender) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    // In MFC the sender is left out of the update. Callers that pass m_view therefore refresh
    // their own header first; the menu commands pass null, so their own view is updated as well.
    document->UpdateAllViews(sender, kHintCurrentSignal, nullptr);
    UpdatePropertyToolBox(1);
    NotifyToolBoxes(kMeasureToolBox, sender, false);
    MirrorSelectionInToolBoxes(document);
}

void COrvalenVisWnd::MirrorSelectionInToolBoxes(COrvalenDoc* document) {
    if (auto* box = dynamic_cast<ISignalToolBox*>(GetToolBoxWindow(kSignalsToolBox)))
        box->UpdateSelection(document);
    if (auto* box = dynamic_cast<IVideoToolBox*>(GetToolBoxWindow(kVideoToolBox)))
        box->SelectCurrentSignal(document);
}

// Adds to the selection and clears nothing; callers that want the range alone clear first. The
// ends may come in either order: from 5 to 2 selects the visible signals among 2, 3, 4 and 5.
// Hidden ones in between stay as they are, and indexes outside the list are cut off.
void COrvalenVisWnd::SelectVisibleRange(int from, int to) {
    const auto& signals = GetDocument()->GetSignals();
    if (from > to)
        std::swap(from, to);
    for (int i = std::max(from, 0); i <= to && i < static_cast<int>(signals.size()); ++i)
        if (signals[static_cast<std::size_t>(i)]->IsVisible())
            signals[static_cast<std::size_t>(i)]->SetSelected(true);
}

// --- Keys

void COrvalenVisWnd::OnKeyDown(UINT key) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    const bool shift = KeyHeld(VK_SHIFT);
    const bool ctrl = KeyHeld(VK_CONTROL);
    auto& signals = document->GetSignals();
    if (key == VK_UP || key == VK_DOWN) {
        const int current = document->GetCurrentIndex();
        // Without a current signal either arrow key starts at the first visible one, whatever
        // modifiers are held.
        if (current < 0) {
            const int first = document->FindVisibleIndex(-1, 1);
            if (first < 0)
                return;
            document->SetCurrentIndex(first);
            document->SetAnchorIndex(first);
            signals[static_cast<std::size_t>(first)]->SetSelected(true);
        } else {
            const int next = document->FindVisibleIndex(current, key == VK_UP ? -1 : 1);
            // At the end of the list nothing changes, not even the selection.
            if (next < 0)
                return;
            document->SetCurrentIndex(next);
            // Ctrl with an arrow moves only the current signal and leaves selection and anchor
            // alone. With Shift as well, the range is added to what is selected.
            if (!ctrl)
                document->Select(doc::Document::kSelectNone, -1);
            // The anchor stays put while Shift is held, so the range can grow and shrink. With the
            // anchor at 2 and the current signal moving from 4 to 5, signals 2 to 5 are selected;
            // going back up gives 2 to 4.
            if (shift) {
                const int anchor = document->GetAnchorIndex();
                SelectVisibleRange(anchor < 0 ? next : anchor, next);
            } else if (!ctrl) {
                document->SetAnchorIndex(next);
                signals[static_cast<std::size_t>(next)]->SetSelected(true);
            }
        }
    } else if (key == VK_SPACE) {
        const int current = document->GetCurrentIndex();
        if (current < 0)
            return;
        doc::Signal* signal = signals[static_cast<std::size_t>(current)];
        // Space adds the current signal to the selection and Ctrl+Space toggles it, both without
        // touching the others. Shift+Space replaces the selection by the range from the anchor.
        if (!shift) {
            document->SetAnchorIndex(current);
            signal->SetSelected(ctrl ? !signal->IsSelected() : true);
        } else {
            document->Select(doc::Document::kSelectNone, -1);
            const int anchor = document->GetAnchorIndex();
            SelectVisibleRange(anchor < 0 ? current : anchor, current);
        }
    } else if (key == 'A' && ctrl) {
        // Sent as commands so that the keys share the menu's handlers. Those report the change
        // themselves, hence the return before the common ending.
        SendMessage(WM_COMMAND, shift ? kCmdSelectSameType : kCmdSelectAll);
        return;
    } else {
        return;
    }
    // This pane's own header comes first, because the next call leaves out this view.
    RefreshHeader(true, true);
    OnSignalsChanged(m_view);
}

// --- Mouse

void COrvalenVisWnd::OnSignalMouseDown(UINT flags, CPoint point, bool rightButton) {
    COrvalenDoc* document = GetDocument();
    // A press of another button during a drag must not disturb the state of the gesture.
    if (m_dragging || document == nullptr)
        return;
    // Kept for the release, which goes by the keys held at the press even if they have been let go
    // since.
    m_ctrlAtPress = (flags & MK_CONTROL) != 0;
    m_shiftAtPress = (flags & MK_SHIFT) != 0;
    m_pressed = false;
    const int i = HitTestSignal(point);
    auto& signals = document->GetSignals();
    if (i >= 0 && i < static_cast<int>(signals.size())) {
        // With the capture, moves and the release arrive here even when the mouse leaves the pane.
        SetCapture();
        doc::Signal* signal = signals[static_cast<std::size_t>(i)];
        // A linked file's button in the caption takes the press.
        const std::int32_t* fileState = signal->GetFileState();
        // Only a plain left press can work the button; with Ctrl, Shift or the right button the
        // press selects as on any other signal.
        if (fileState != nullptr && *fileState != 0 && !m_ctrlAtPress && !m_shiftAtPress && !rightButton) {
            RefreshHeader(false, false);
            // State 2 is the one that arms the button. The press then ends here with m_pressed
            // still false, so it neither selects nor starts a drag; OnSignalMouseUp finishes it
            // through m_linkButtonSignal.
            if (*fileState == 2) {
                *signal->GetFileState() = 3;
                m_linkButtonSignal = signal;
                RefreshHeader(false, false);
                return;
            }
        }
        document->SetCurrentIndex(i);
        m_pressed = true;
        m_pressPoint = point;
        const int anchor = document->GetAnchorIndex();
        // Shift extends from the existing anchor, so that one is kept; any other press, or Shift
        // without an anchor, sets it here.
        if (!(m_shiftAtPress && anchor >= 0))
            document->SetAnchorIndex(i);
        // A plain press on a selected signal keeps the whole selection, since it may begin a drag
        // of all of it. With signals 1, 2 and 3 selected, pressing 2 and dragging moves all three;
        // releasing without a drag leaves only 2 selected.
        if (!m_ctrlAtPress && (m_shiftAtPress || !signal->IsSelected()))
            document->Select(doc::Document::kSelectNone, -1);
        if (m_shiftAtPress) {
            SelectVisibleRange(document->GetAnchorIndex() < 0 ? i : document->GetAnchorIndex(), i);
            // A Ctrl release keeps what the range gave.
            m_toggleTo = signal->IsSelected();
        } else if (!m_ctrlAtPress) {
            // The signal is selected at the press already, because DropSelected moves whatever is
            // selected.
            signal->SetSelected(true);
        } else if (!signal->IsSelected()) {
            signal->SetSelected(true);
            m_toggleTo = true;
        } else {
            // A Ctrl press on a selected signal deselects it only at the release, so that a Ctrl
            // drag can still take it along.
            m_toggleTo = false;
        }
    } else if (!m_ctrlAtPress && !m_shiftAtPress) {
        // A plain press beside the signals clears the selection. As m_pressed stays false, it
        // cannot become a drag.
        document->Select(doc::Document::kSelectNone, -1);
    }
    const auto [selected, stacks] = document->RenumberStacks();
    (void)stacks;
    // Taken after RenumberStacks, from the selection as the press has left it; both are null if
    // nothing is selected.
    m_firstSelected = selected.empty() ? nullptr : selected.front();
    m_lastSelected = selected.empty() ? nullptr : selected.back();
    RefreshHeader(true, true);
    OnSignalsChanged(m_view);
}

bool COrvalenVisWnd::OnSignalMouseMove(CPoint point, int threshold) {
    if (!m_pressed)
        return false;
    // The distance is the sum of both axes: with a threshold of 4, moving 3 right and 1 down
    // starts the drag. Once started it goes on, even if the mouse returns to where it was pressed.
    if (!m_dragging && std::abs(point.x - m_pressPoint.x) + std::abs(point.y - m_pressPoint.y) >= threshold) {
        m_dragging = true;
        if (s_dragCursor != nullptr)
            SetCursor(s_dragCursor);
        SetTimer(kDragTimer, kDragTimerPeriod, nullptr);
    }
    if (m_dragging)
        RefreshHeader(false, false);
    // True tells the caller that the move belongs to a press on a signal, whether or not it has
    // become a drag.
    return true;
}

// Moves the selected signals, in their present order, to the drop point among the others. The list
// is split into taken and rest, the place is looked up in rest, and the two are joined again.
void COrvalenVisWnd::DropSelected() {
    COrvalenDoc* document = GetDocument();
    auto& signals = document->GetSignals();
    const int currentIndex = document->GetCurrentIndex();
    // Held as a pointer because the reordering makes the index point at another signal.
    doc::Signal* current = currentIndex >= 0 ? signals[static_cast<std::size_t>(currentIndex)] : nullptr;
    std::vector<doc::Signal*> taken;
    std::vector<doc::Signal*> rest;
    for (doc::Signal* signal : signals)
        (signal->IsSelected() ? taken : rest).push_back(signal);
    // The drop index counts visible signals of what stays.
    std::size_t at = 0;
    doc::Signal* lastVisible = nullptr;
    // Skips hidden signals when counting. If A, a hidden H, B and C stay and m_dropIndex is 1, A
    // is counted, H passed over and the search stops at B, so the result is A, H, the taken
    // signals, B, C. An index beyond the visible ones puts them at the end.
    for (int visible = 0; at < rest.size(); ++at) {
        if (!rest[at]->IsVisible())
            continue;
        if (visible == m_dropIndex)
            break;
        lastVisible = rest[at];
        ++visible;
    }
    // Hidden signals just before the drop point stay before the taken ones.
    while (at < rest.size() && !rest[at]->IsVisible())
        ++at;
    // A background signal is followed by further members of its stack, so a drop right behind one
    // lands inside that stack. The taken signals then join it with its index and the background
    // mark.
    const bool intoStack = lastVisible != nullptr && lastVisible->IsBackground();
    for (doc::Signal* signal : taken) {
        if (intoStack) {
            signal->SetBackground(true);
            signal->SetStackIndex(lastVisible->GetStackIndex());
        }
    }
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at), taken.begin(), taken.end());
    signals = std::move(rest);
    // Runs on the new order, and so has to come after the list is replaced.
    document->UpdateBackgroundFlags(current);
    document->SaveDocumentMetaData();
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
}

void COrvalenVisWnd::OnSignalMouseUp() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    // Here the capture is released directly: m_pressed was never set for this press, so CancelDrag
    // would not do it.
    if (m_linkButtonSignal != nullptr) {
        ReleaseCapture();
        m_linkButtonSignal->CheckLinkedFile();
        m_linkButtonSignal = nullptr;
        RefreshHeader(false, false);
    }
    if (m_pressed && m_dragging) {
        // The selection is left as it is after a drag; only a press without one gets the final
        // selection below.
        DropSelected();
    } else if (m_pressed) {
        const int current = document->GetCurrentIndex();
        if (current >= 0) {
            doc::Signal* signal = document->GetSignals()[static_cast<std::size_t>(current)];
            // Completes what the press put off: Ctrl sets the state noted in m_toggleTo, a plain
            // click reduces the selection to this signal, and Shift keeps its range.
            if (m_ctrlAtPress) {
                signal->SetSelected(m_toggleTo);
            } else if (!m_shiftAtPress) {
                document->Select(doc::Document::kSelectNone, -1);
                signal->SetSelected(true);
            }
        }
        RefreshHeader(true, true);
        OnSignalsChanged(m_view);
    }
    CancelDrag();
}

// Ends a gesture without dropping anything. Each part checks its own flag, so a call with nothing
// under way does no harm.
void COrvalenVisWnd::CancelDrag() {
    if (m_pressed) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; code that comes
        // back here from that message finds nothing left to do.
        m_pressed = false;
        ReleaseCapture();
    }
    if (m_dragging) {
        m_dragging = false;
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        KillTimer(kDragTimer);
        RefreshHeader(true, false);
    }
}

// --- Context menu

void COrvalenVisWnd::ShowContextMenu(UINT flags, CPoint point, bool onHeader) {
    COrvalenDoc* document = GetDocument();
    const int i = HitTestSignal(point);
    if (document == nullptr || i < 0)
        return;
    // A right click on an unselected signal first selects it through a simulated press and
    // release, while one on a selected signal keeps the selection for the menu. Ctrl is masked out
    // so that the click does not act as a toggle; Shift still extends the range.
    if (!document->GetSignals()[static_cast<std::size_t>(i)]->IsSelected()) {
        OnSignalMouseDown(flags & ~MK_CONTROL, point, true);
        OnSignalMouseUp();
    }
    // A copy, because the entries removed and inserted below must not change the menu bar.
    std::unique_ptr<CMenu> menu = CopySignalMenu();
    if (menu == nullptr)
        return;
    if (onHeader) {
        for (UINT id : {kCmdStackFirst, kCmdStackSecond, kCmdStackThird})
            menu->DeleteMenu(id, MF_BYCOMMAND);
        CMenu columnMenu;
        CMenu* copyPopup = columnMenu.LoadMenu(IDR_SIGNAL_COLUMN) ? columnMenu.GetSubMenu(3) : nullptr;
        // The entry serves as the marker for the place of the copy popup, so it is looked up here
        // and deleted only afterwards.
        const int at = FindMenuItemPosition(menu->GetSafeHmenu(), kCmdShowSignals);
        if (copyPopup != nullptr && at >= 0) {
            CString text;
            text.LoadString(IDS_SIGNAL_COLUMN_COPY);
            // The popup belongs to columnMenu, which is destroyed at the end of this block; a copy
            // of it lives on in the menu.
            std::unique_ptr<CMenu> copy = CopyMenu(*copyPopup);
            // Detach hands the popup to the menu, which destroys its submenus along with itself.
            // Otherwise the destructor of copy would destroy it while still in use.
            menu->InsertMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_POPUP,
                             reinterpret_cast<UINT_PTR>(copy->Detach()), text);
            menu->InsertMenu(static_cast<UINT>(at) + 1, MF_BYPOSITION | MF_SEPARATOR);
        }
    }
    menu->DeleteMenu(kCmdShowSignals, MF_BYCOMMAND);
    // Comes after the last deletion, since removed entries can leave separators side by side or at
    // an end.
    RemoveRedundantSeparators(menu->GetSafeHmenu());
    // Hit testing above needed client coordinates, while TrackPopupMenu takes screen coordinates.
    ClientToScreen(&point);
    // The main frame owns the menu, so a chosen command takes the normal route to the active view,
    // whose OnCmdMsg offers it to the active pane first.
    menu->TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, MainFrame());
}

std::unique_ptr<CMenu> COrvalenVisWnd::CopySignalMenu() {
    CFrameWnd* frame = MainFrame();
    CMenu* bar = frame ? frame->GetMenu() : nullptr;
    if (bar == nullptr)
        return nullptr;
    BOOL maximised = FALSE;
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame))
        mdi->MDIGetActive(&maximised);
    // While an MDI child is maximised, the system puts the child's own menu at the front of the
    // bar, which moves the signal menu from position 2 to 3.
    CMenu* signalMenu = bar->GetSubMenu(maximised ? 3 : 2);
    return signalMenu != nullptr ? CopyMenu(*signalMenu) : nullptr;
}

// --- Flag commands

void COrvalenVisWnd::OnFlagShowInList() {
    if (doc::FlagListEntry* flag = ListedContextFlag())
        ShowFlagInToolBox(MainFrame(), flag);
}

void COrvalenVisWnd::OnFlagColor() {
    doc::FlagListEntry* flag = ListedContextFlag();
    if (flag == nullptr)
        return;
    // The chooser starts with 0 if the flag's GetColor does not fill in a colour.
    COLORREF initial = 0;
    flag->GetColor(initial);
    CColorChooser chooser;
    chooser.Choose(initial);
    flag->SetColor(chooser.GetColor());
    GetDocument()->UpdateAllViews(nullptr, kHintAll, nullptr);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
}

// Takes the flag, or all members of a group, out of the list, tells everyone who may hold a
// pointer, and only then frees the memory.
void COrvalenVisWnd::OnFlagDelete() {
    doc::FlagListEntry* entry = ListedContextFlag();
    if (entry == nullptr)
        return;
    COrvalenDoc* document = GetDocument();
    doc::FlagList& list = document->GetFlagList();
    // Noted before the removal: if the number of chains has changed afterwards, the views get
    // kHintAll instead of the lighter kHintFlags.
    const std::int32_t chains = list.GetChainCount();
    // A group goes with its last member.
    std::vector<doc::Flag*> flags;
    if (doc::Flag* flag = entry->AsFlag())
        flags.push_back(flag);
    else if (doc::FlagGroup* group = entry->AsGroup())
        flags.assign(group->GetMembers().begin(), group->GetMembers().end());
    m_contextFlag = nullptr;
    // Must run before the removal, because it reads the groups the flags still belong to.
    ForgetDescribedFlags(flags);
    std::vector<doc::Flag*> removed;
    // Only what the list actually gave up is deleted below; a flag it did not return is left
    // alone.
    for (doc::Flag* flag : flags)
        if (list.Remove(flag) != nullptr)
            removed.push_back(flag);
    document->UpdateAllViews(nullptr, list.GetChainCount() == chains ? kHintFlags : kHintAll, nullptr);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
    // Last of all, so that the flags still exist while views and tool boxes react to the change.
    for (doc::Flag* flag : removed)
        delete flag;
}

void COrvalenVisWnd::ForgetDescribedFlags(const std::vector<doc::Flag*>& flags) {
    auto* box = dynamic_cast<IFlagDescriptionEditor*>(GetToolBox(kFlagDescriptionToolBox));
    const doc::FlagListEntry* shown = box ? box->GetFlag() : nullptr;
    if (shown == nullptr)
        return;
    // Compares addresses only: what the box shows may be gone already.
    for (doc::Flag* flag : flags) {
        const doc::FlagGroup* group = flag->GetGroup();
        const bool groupGoes =
            group != nullptr && std::all_of(group->GetMembers().begin(), group->GetMembers().end(), [&](doc::Flag* m) {
                return std::find(flags.begin(), flags.end(), m) != flags.end();
            });
        if (shown == flag || (groupGoes && shown == group)) {
            box->SetFlag(nullptr);
            return;
        }
    }
}

void COrvalenVisWnd::OnFlagHide() {
    doc::FlagListEntry* flag = ListedContextFlag();
    if (flag == nullptr)
        return;
    flag->SetVisible(false);
    GetDocument()->UpdateAllViews(nullptr, kHintAll, nullptr);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
}

void COrvalenVisWnd::OnFlagMeasure() {
    // The context flag is only a condition here; the box itself receives just the mouse position.
    if (ListedContextFlag() == nullptr)
        return;
    CPoint mouse;
    GetCursorPos(&mouse);
    if (auto* box = dynamic_cast<IMeasureToolBox*>(GetToolBox(kMeasureToolBox)))
        box->ShowNear(mouse.x, mouse.y);
}

void COrvalenVisWnd::OnFlagDescription() {
    doc::FlagListEntry* flag = ListedContextFlag();
    if (flag == nullptr)
        return;
    CPoint mouse;
    GetCursorPos(&mouse);
    if (auto* box = dynamic_cast<IFlagDescriptionEditor*>(GetToolBox(kFlagDescriptionToolBox))) {
        box->SetFlag(flag);
        box->ShowNear(mouse.x, mouse.y);
    }
}

void COrvalenVisWnd::OnProperties() { ShowToolBox(MainFrame(), kPropertiesToolBox, false); }

// --- Signal commands

void COrvalenVisWnd::OnSelectAll() {
    GetDocument()->Select(doc::Document::kSelectAll, doc::Document::kAnyValue);
    // Null as sender includes this pane's own view in the update, so no call of RefreshHeader is
    // needed.
    OnSignalsChanged(nullptr);
}

void COrvalenVisWnd::OnUpdateSelectAll(CCmdUI* ui) { ui->Enable(!GetDocument()->GetSignals().empty()); }

void COrvalenVisWnd::OnInvertSelection() {
    GetDocument()->Select(doc::Document::kSelectInvert, -1);
    OnSignalsChanged(nullptr);
}

void COrvalenVisWnd::OnSelectSame(UINT id) {
    COrvalenDoc* document = GetDocument();
    // The first command of the range gives attribute 0, the next 1 and so on. These numbers must
    // agree with those that Select and GetCommonAttribute use.
    const int attribute = static_cast<int>(id - kCmdSelectSameType);
    const std::int64_t value = doc::Document::GetCommonAttribute(document->GetSelectedSignals(), attribute);
    // Without a common value (the update rule disables the command) the
    // value would match every signal; Ctrl+Shift+A reaches here directly.
    if (value == -1)
        return;
    document->Select(attribute, value);
    OnSignalsChanged(nullptr);
}

void COrvalenVisWnd::OnUpdateSelectSame(CCmdUI* ui) {
    const int attribute = static_cast<int>(ui->m_nID - kCmdSelectSameType);
    ui->Enable(doc::Document::GetCommonAttribute(GetDocument()->GetSelectedSignals(), attribute) != -1);
}

// Hides the selected signals while keeping track of the nearest visible one before each.
void COrvalenVisWnd::OnHideSignals() {
    COrvalenDoc* document = GetDocument();
    doc::Signal* previousVisible = nullptr;
    for (doc::Signal* signal : document->GetSignals()) {
        if (signal->IsSelected() && signal->IsVisible()) {
            signal->SetVisible(false);
            // A stack must not end on a hidden signal.
            if (!signal->IsBackground() && previousVisible != nullptr && previousVisible->IsBackground())
                previousVisible->SetBackground(false);
        }
        // Tested after the hiding, so a signal hidden just now does not become the previous
        // visible one.
        if (signal->IsVisible())
            previousVisible = signal;
    }
    document->UpdateAllViews(nullptr, kHintVisibility, nullptr);
    for (int kind : {kSignalsToolBox, kMeasureToolBox, kVideoToolBox})
        NotifyToolBoxes(kind, nullptr, false);
}

void COrvalenVisWnd::OnUpdateAnySelected(CCmdUI* ui) { ui->Enable(!GetDocument()->GetSelectedSignals().empty()); }

void COrvalenVisWnd::OnFormatAutomatically() { GetDocument()->FormatSelectedAutomatically(); }

void COrvalenVisWnd::OnUpdateFormatAutomatically(CCmdUI* ui) {
    const bool autoFormat = app::ProgramSettings::Instance()->GetVisSettings().GetAutoFormat().IsEnabled();
    ui->Enable(autoFormat && !GetDocument()->GetSelectedSignals().empty());
}

void COrvalenVisWnd::OnResetTimeOffset() {
    COrvalenDoc* document = GetDocument();
    for (doc::Signal* signal : document->GetSelectedSignals()) {
        CGuiSignal* gui = signal->GetGuiSignal();
        // Signals with a read-only offset are passed over, and the rest of the selection is still
        // reset.
        if (!gui->IsTimeOffsetReadOnly())
            gui->SetTimeOffset(gui->GetOriginalOffset());
    }
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
}

void COrvalenVisWnd::OnUpdateResetTimeOffset(CCmdUI* ui) {
    bool differs = false;
    for (doc::Signal* signal : GetDocument()->GetSelectedSignals()) {
        const CGuiSignal* gui = signal->GetGuiSignal();
        // One selected signal that the reset would really change is enough to enable the command.
        differs = differs || (!gui->IsTimeOffsetReadOnly() && signal->GetTimeOffset() != gui->GetOriginalOffset());
    }
    ui->Enable(differs);
}

void COrvalenVisWnd::OnShiftCursors(UINT id) {
    COrvalenDoc* document = GetDocument();
    const doc::FlagList& list = document->GetFlagList();
    if (list.m_redCursor == nullptr || list.m_blueCursor == nullptr)
        return;
    // With the red cursor at 100 and the blue one at 250, red to blue adds 150 to each offset and
    // blue to red subtracts 150. The shift adds to an offset already set.
    const std::int64_t redToBlue = list.m_blueCursor->GetTime() - list.m_redCursor->GetTime();
    const std::int64_t shift = id == kCmdShiftRToB ? redToBlue : -redToBlue;
    for (doc::Signal* signal : document->GetSelectedSignals())
        signal->GetGuiSignal()->SetTimeOffset(signal->GetTimeOffset() + shift);
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
}

void COrvalenVisWnd::OnUpdateShiftCursors(CCmdUI* ui) {
    COrvalenDoc* document = GetDocument();
    const std::set<doc::Signal*> selected = document->GetSelectedSignals();
    const doc::FlagList& list = document->GetFlagList();
    bool enable = !selected.empty() && !document->IsTimeRangeEmpty() && list.m_redCursor != nullptr &&
                  list.m_blueCursor != nullptr;
    // Unlike the reset, a single read-only offset disables the command for the whole selection, so
    // that the selected signals keep their positions relative to each other.
    for (doc::Signal* signal : selected)
        enable = enable && !signal->GetGuiSignal()->IsTimeOffsetReadOnly();
    ui->Enable(enable);
}

void COrvalenVisWnd::OnGoToBegin() { GoToBeginOfDocument(); }
void COrvalenVisWnd::OnGoToEnd() { GoToEndOfDocument(); }
