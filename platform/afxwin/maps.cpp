// The maps from handles to the class library's objects: permanent objects
// attached to handles, and temporary ones made for handles without one,
// which idle processing deletes.
#include "platform/afxwin/internal/state.h"

namespace platform::afx {

// One map for the whole process, made on first use and never deleted, so that objects destroyed
// late in program exit can still detach themselves from it. The three maps below work the same
// way.
PermanentMap<HWND, CWnd>& PermanentWindows() {
    static auto* map = new PermanentMap<HWND, CWnd>;
    return *map;
}

PermanentMap<HDC, CDC>& PermanentDCs() {
    static auto* map = new PermanentMap<HDC, CDC>;
    return *map;
}

PermanentMap<HMENU, CMenu>& PermanentMenus() {
    static auto* map = new PermanentMap<HMENU, CMenu>;
    return *map;
}

PermanentMap<HGDIOBJ, CGdiObject>& PermanentGdiObjects() {
    static auto* map = new PermanentMap<HGDIOBJ, CGdiObject>;
    return *map;
}

// The maps hold plain pointers, so their own destructors would not free the objects. This body
// runs before the members are destroyed, so the maps are still there when DeleteTempMap reaches
// them through State().
ThreadState::~ThreadState() {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CMenu::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}

ThreadState& State() {
    // Each thread has its own temporaries, so a temporary pointer belongs to the thread that asked
    // for it and is gone once that thread's maps are emptied.
    static thread_local ThreadState state;
    return state;
}

namespace {

// The temporary object of a handle, made when there is none; a temporary
// object is attached without being entered in the permanent map.
template <class Object, class Handle>
Object* Temporary(std::map<Handle, Object*>& temporaries, Handle h, Handle Object::*member) {
    // Repeated calls for one handle give the same object until the map is emptied.
    auto it = temporaries.find(h);
    if (it != temporaries.end())
        return it->second;
    auto* object = new Object;
    object->*member = h;
    temporaries[h] = object;
    return object;
}

// A temporary drawing object of the handle's kind, so that the object that
// CPen::FromHandle gives really is a CPen.
CGdiObject* NewGdiObjectFor(HGDIOBJ h) {
    // The default also takes the kinds not listed, such as palettes, and the 0 that GetObjectType
    // returns for a handle it does not know.
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return new CPen;
    case OBJ_BRUSH: return new CBrush;
    case OBJ_FONT: return new CFont;
    case OBJ_BITMAP: return new CBitmap;
    case OBJ_REGION: return new CRgn;
    default: return new CGdiObject;
    }
}

// The handle member is cleared before the delete because destructors act on it: ~CMenu, for one,
// destroys the menu when m_hMenu is set, and that would take away a menu somebody else owns.
template <class Object, class Handle>
void DeleteTemporaries(std::map<Handle, Object*>& temporaries, Handle Object::*member) {
    std::map<Handle, Object*> doomed;
    // The thread's map is empty before the first delete, so a lookup made during a destructor
    // cannot find an object that is going away.
    doomed.swap(temporaries);
    for (auto& [handle, object] : doomed) {
        object->*member = nullptr;  // temporary objects never own their handle
        delete object;
    }
}

}  // namespace

}  // namespace platform::afx

using namespace platform::afx;

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return hWnd ? PermanentWindows().Find(hWnd) : nullptr; }

// The permanent object comes first, so a handle attached after a temporary was made for it gives
// the attached object from then on. Do not keep the result beyond the current message, as it may
// be a temporary.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hWnd))
        return permanent;
    return Temporary(State().temporaryWindows, hWnd, &CWnd::m_hWnd);
}

void CWnd::DeleteTempMap() { DeleteTemporaries(State().temporaryWindows, &CWnd::m_hWnd); }

// An object that already has a window refuses a second one; Detach must come first.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    PermanentWindows().Set(hWndNew, this);
    return TRUE;
}

// The window itself lives on and is the caller's concern again. A second call returns null and
// changes nothing.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd)
        PermanentWindows().Remove(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

CDC* CDC::FromHandle(HDC hDC) {
    if (!hDC)
        return nullptr;
    if (CDC* permanent = PermanentDCs().Find(hDC))
        return permanent;
    CDC* dc = Temporary(State().temporaryDCs, hDC, &CDC::m_hDC);
    // Temporary sets one member only, so the attribute handle is filled in here.
    dc->m_hAttribDC = hDC;
    return dc;
}

void CDC::DeleteTempMap() {
    // Done first because DeleteTemporaries clears m_hDC alone and deletes each object straight
    // after.
    for (auto& [handle, dc] : State().temporaryDCs)
        dc->m_hAttribDC = nullptr;
    DeleteTemporaries(State().temporaryDCs, &CDC::m_hDC);
}

BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    PermanentDCs().Set(hDC, this);
    return TRUE;
}

HDC CDC::Detach() {
    HDC hDC = m_hDC;
    if (hDC)
        PermanentDCs().Remove(hDC, this);
    m_hDC = m_hAttribDC = nullptr;
    return hDC;
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) { return hMenu ? PermanentMenus().Find(hMenu) : nullptr; }

CMenu* CMenu::FromHandle(HMENU hMenu) {
    if (!hMenu)
        return nullptr;
    if (CMenu* permanent = FromHandlePermanent(hMenu))
        return permanent;
    return Temporary(State().temporaryMenus, hMenu, &CMenu::m_hMenu);
}

void CMenu::DeleteTempMap() { DeleteTemporaries(State().temporaryMenus, &CMenu::m_hMenu); }

BOOL CMenu::Attach(HMENU hMenu) {
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    PermanentMenus().Set(hMenu, this);
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU hMenu = m_hMenu;
    if (hMenu)
        PermanentMenus().Remove(hMenu, this);
    m_hMenu = nullptr;
    return hMenu;
}

// Does the work of Temporary by hand, because that template makes one fixed class while here the
// class depends on the kind of handle.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    if (!hObject)
        return nullptr;
    if (CGdiObject* permanent = PermanentGdiObjects().Find(hObject))
        return permanent;
    std::map<HGDIOBJ, CGdiObject*>& temporaries = State().temporaryGdiObjects;
    auto it = temporaries.find(hObject);
    if (it != temporaries.end())
        return it->second;
    CGdiObject* object = NewGdiObjectFor(hObject);
    object->m_hObject = hObject;
    temporaries[hObject] = object;
    return object;
}

void CGdiObject::DeleteTempMap() { DeleteTemporaries(State().temporaryGdiObjects, &CGdiObject::m_hObject); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    // Null is turned away before the held object is deleted, so attaching the result of a failed
    // creation leaves the old one in place. Unlike the other Attach functions, this one replaces a
    // handle already held.
    if (!hObject)
        return FALSE;
    DeleteObject();  // a handle the object held goes
    m_hObject = hObject;
    PermanentGdiObjects().Set(hObject, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ hObject = m_hObject;
    if (hObject)
        PermanentGdiObjects().Remove(hObject, this);
    m_hObject = nullptr;
    return hObject;
}
