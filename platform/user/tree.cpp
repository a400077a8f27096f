// The window tree: parents, owners, children, siblings and what lies under
// a point.
#include "platform/user/internal/geometry.h"
#include "platform/user/internal/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/internal/widget.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <algorithm>

namespace platform::user {

namespace {

bool Excluded(const std::vector<HWND>& excluded, HWND h) {
    return std::find(excluded.begin(), excluded.end(), h) != excluded.end();
}

// Callers hold the lock.
HWND ChildAt(const Window& parent, POINT screen, const std::vector<HWND>& excluded) {
    // A point on the frame belongs to the window itself, so its children are not searched.
    if (!InClientArea(parent, screen))
        return parent.handle;
    // The list runs from front to back, so the first child that passes all the tests is the one on
    // top at that point.
    for (HWND handle : parent.children) {
        WindowPtr child = Find(handle);
        if (!child || !(child->style & WS_VISIBLE) || Excluded(excluded, handle))
            continue;
        // A child's rectangle is turned into screen coordinates before the test. A point inside
        // the rectangle but outside the child's shape falls through to whatever lies behind.
        if (!Contains(WindowRectOnScreen(*child), screen) || !InShape(*child, screen))
            continue;
        // A disabled child is transparent to the search: the point goes to a sibling behind it or,
        // failing that, to the parent.
        if (child->style & WS_DISABLED)
            continue;
        return ChildAt(*child, screen, excluded);
    }
    return parent.handle;
}

}  // namespace

// Only the size of the client rectangle is used, its position coming from the screen origin: with
// origin (100, 50) and client {4, 30, 204, 130} the tested rectangle is {100, 50, 300, 150}.
bool InClientArea(const Window& w, POINT screen) {
    POINT origin = ClientOriginOnScreen(w);
    RECT client{origin.x, origin.y, origin.x + w.client.right - w.client.left,
                origin.y + w.client.bottom - w.client.top};
    return Contains(client, screen);
}

// Goes through the top-level windows from the front and descends into the first one under the
// point; windows behind it are not tried. Unlike a child, a disabled top-level window is still
// found. The lock is held throughout because ChildAt relies on it.
HWND WindowAtPoint(POINT screen, const std::vector<HWND>& excluded) {
    Guard guard(Reg().lock);
    for (HWND top : Reg().topLevels) {
        WindowPtr w = Find(top);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || w->messageOnly || Excluded(excluded, top))
            continue;
        if (Contains(w->rect, screen) && InShape(*w, screen))
            return ChildAt(*w, screen, excluded);
    }
    return nullptr;
}

// Prefers the owner of the leaving window, provided it is visible and enabled. Otherwise takes the
// front-most window of the calling thread that can be activated, or null when there is none.
HWND NextWindowToActivate(HWND leaving) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(leaving);
    if (w && w->owner) {
        WindowPtr owner = Find(w->owner);
        if (owner && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED))
            return owner->handle;
    }
    DWORD thread = CurrentThreadId();
    for (HWND top : Reg().topLevels) {
        WindowPtr t = Find(top);
        if (t && top != leaving && t->threadId == thread && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) &&
            !(t->exStyle & WS_EX_NOACTIVATE) && !t->destroying)
            return top;
    }
    return nullptr;
}

}  // namespace platform::user

using namespace platform::user;

namespace {

// The list a window is one of: its parent's children, or the top-level windows.
const std::vector<HWND>* SiblingsOf(const Window& w) {
    // The result points into the live list, not to a copy, so it may be used only while the caller
    // holds the lock. It is null for a message-only window, which has no siblings here, and for a
    // child whose parent is gone.
    if (w.IsChild()) {
        WindowPtr parent = Find(w.parent);
        return parent ? &parent->children : nullptr;
    }
    if (w.messageOnly)
        return nullptr;
    return &Reg().topLevels;
}

}  // namespace

HWND GetWindow(HWND hWnd, UINT uCmd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return nullptr;
    Guard guard(Reg().lock);
    switch (uCmd) {
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER:
        return w->IsChild() ? nullptr : w->owner;
    case GW_ENABLEDPOPUP:
        // The front-most visible, enabled window owned by hWnd is taken. With none the answer is
        // null, not hWnd itself.
        for (HWND top : Reg().topLevels)
            if (WindowPtr t = Find(top);
                t && t->owner == hWnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED))
                return top;
        return nullptr;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        const std::vector<HWND>* siblings = SiblingsOf(*w);
        if (!siblings || siblings->empty())
            return nullptr;
        if (uCmd == GW_HWNDFIRST)
            return siblings->front();
        if (uCmd == GW_HWNDLAST)
            return siblings->back();
        // Next means further back and previous further to the front: in the list A, B, C the next
        // of A is B, while the previous of A and the next of C are null.
        auto it = std::find(siblings->begin(), siblings->end(), hWnd);
        if (it == siblings->end())
            return nullptr;
        if (uCmd == GW_HWNDNEXT)
            return std::next(it) == siblings->end() ? nullptr : *std::next(it);
        return it == siblings->begin() ? nullptr : *std::prev(it);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetParent(HWND hWnd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return nullptr;
    Guard guard(Reg().lock);
    if (w->IsChild())
        return w->parent;
    // An owner counts as the parent only for a pop-up; an owned window without WS_POPUP has none.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
    WindowPtr w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    switch (gaFlags) {
    case GA_PARENT: {
        Guard guard(Reg().lock);
        return w->IsChild() ? w->parent : (w->messageOnly ? nullptr : GetDesktopWindow());
    }
    case GA_ROOT:
        return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
        HWND root = TopLevelOf(hwnd);
        // Climbs from owner to owner until a window has none. For a button in a dialog owned by a
        // main window, GA_ROOT gives the dialog and GA_ROOTOWNER the main window.
        for (;;) {
            WindowPtr r = Find(root);
            if (!r || !r->owner)
                return root;
            root = r->owner;
        }
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetLastActivePopup(HWND hWnd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return nullptr;
    Guard guard(Reg().lock);
    WindowPtr last = Find(w->lastActive);
    // Falls back to the window itself when no last active window is recorded, or when that one is
    // gone or being destroyed.
    return last && !last->destroying ? last->handle : hWnd;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    WindowPtr parent = Find(hWndParent);
    if (!parent)
        return FALSE;
    Guard guard(Reg().lock);
    return IsDescendant(*parent, hWnd);
}

HWND GetTopWindow(HWND hWnd) {
    if (!hWnd) {
        Guard guard(Reg().lock);
        return Reg().topLevels.empty() ? nullptr : Reg().topLevels.front();
    }
    return GetWindow(hWnd, GW_CHILD);
}

HWND GetNextWindow(HWND hWnd, UINT wCmd) { return GetWindow(hWnd, wCmd); }

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowPtr w = FindOrFail(hDlg);
    if (!w)
        return nullptr;
    Guard guard(Reg().lock);
    // Looks at direct children only. Where several share an id, the front-most wins.
    for (HWND child : w->children)
        if (WindowPtr c = Find(child); c && static_cast<int>(c->id) == nIDDlgItem)
            return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return 0;
    Guard guard(Reg().lock);
    // The id has meaning for child windows only. As 0 also stands for failure, a child whose id is
    // 0 cannot be told apart by the result alone.
    return w->IsChild() ? static_cast<int>(w->id) : 0;
}

// The list is copied under the lock and the callback runs without it, so the callback may create,
// move or destroy windows. A null parent lists the top-level windows without their descendants; an
// unknown parent lists nothing and still gives TRUE.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc)
        return FALSE;
    std::vector<HWND> children;
    {
        Guard guard(Reg().lock);
        if (WindowPtr w = Find(hWndParent))
            children = w->children;
        else if (!hWndParent)
            children = Reg().topLevels;
    }
    // Depth first: each child, then its own descendants.
    for (HWND child : children) {
        // An earlier callback may have destroyed this window since the list was copied.
        if (!Find(child))
            continue;
        if (!lpEnumFunc(child, lParam))
            return FALSE;
        // FALSE from a callback at any depth is passed up and ends the whole enumeration.
        if (hWndParent && !EnumChildWindows(child, lpEnumFunc, lParam))
            return FALSE;
    }
    return TRUE;
}

HWND WindowFromPoint(POINT Point) { return WindowAtPoint(Point); }

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    WindowPtr w = FindOrFail(hWndChild);
    if (!w)
        return nullptr;
    WindowPtr newParent = hWndNewParent ? FindOrFail(hWndNewParent) : nullptr;
    if (hWndNewParent && !newParent)
        return nullptr;
    if (!IsOwnedByCallingThread(*w)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HWND old = nullptr;
    {
        Registry& reg = Reg();
        Guard guard(reg.lock);
        // A window placed under itself or its own descendant would close the tree into a loop.
        // This is checked before any list changes, so a refusal leaves the tree as it was.
        if (newParent && (newParent->handle == hWndChild || IsDescendant(*w, hWndNewParent))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = w->IsChild() ? w->parent : GetDesktopWindow();
        // Out of the old list...
        if (w->IsChild()) {
            // This must come before the parent is overwritten below, since w->parent is what leads
            // to the old list.
            if (WindowPtr p = Find(w->parent)) {
                auto& list = p->children;
                list.erase(std::remove(list.begin(), list.end(), hWndChild), list.end());
            }
        } else {
            auto& list = reg.topLevels;
            list.erase(std::remove(list.begin(), list.end(), hWndChild), list.end());
        }
        // ...and into the new one, on top; the position stays relative.
        if (newParent && newParent->handle != reg.desktop) {
            w->style |= WS_CHILD;
            w->parent = hWndNewParent;
            w->owner = nullptr;
            newParent->children.insert(newParent->children.begin(), hWndChild);
        } else {
            w->style &= ~WS_CHILD;
            w->parent = nullptr;
            reg.topLevels.insert(reg.topLevels.begin(), hWndChild);
        }
    }
    // The widgets follow: new ones in the new place, children's last out.
    std::vector<HWND> subtree{hWndChild};
    // The list grows while it is walked, hence the index: push_back may invalidate iterators.
    // Parents land before their children: A with children B and C, and D under B, gives A, B, C,
    // D.
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        Guard guard(Reg().lock);
        if (WindowPtr c = Find(subtree[i]))
            for (HWND grandChild : c->children)
                subtree.push_back(grandChild);
    }
    // Walked backwards, D, C, B, A in that example. A Qt widget deletes its child widgets with it,
    // so a parent going first would leave the windows below pointing at deleted widgets.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        DestroyWidgetOf(*it);
    // Parents come first here, because CreateWidgetFor makes no widget for a child whose parent
    // has none yet.
    for (HWND h : subtree)
        CreateWidgetFor(h);
    InvalidateClient(hWndChild, nullptr, true);
    InvalidateFrame(hWndChild);
    return old;
}
