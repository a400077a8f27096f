// Window classes: registration by name, class information and class data.
#include "platform/user/internal/state.h"

#include "platform/win32/errors.h"

#include <cstring>

using namespace platform::user;

namespace {

// The class a name or atom stands for; callers hold the lock.
std::shared_ptr<WindowClass> LookUpClass(LPCWSTR name) {
    // Both branches end in a lower-case class name, the key of reg.classes. An atom reaches its
    // class through its name, so an atom whose class has been unregistered finds nothing until
    // that name is registered again.
    Registry& reg = Reg();
    std::wstring key;
    // A null name counts as an integer resource too and is looked up as atom 0, so it never
    // reaches LowerCase.
    if (IS_INTRESOURCE(name)) {
        auto it = reg.atomNames.find(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)));
        if (it == reg.atomNames.end())
            return nullptr;
        key = LowerCase(it->second);
    } else {
        key = LowerCase(name);
    }
    auto it = reg.classes.find(key);
    return it == reg.classes.end() ? nullptr : it->second;
}

// Leaves cbSize as the caller set it. The menu and class names are not copied: they point into the
// strings of `c`, so they hold only as long as that class object does.
void FillClassInfo(const WindowClass& c, WNDCLASSEXW& info) {
    info.style = c.style;
    info.lpfnWndProc = c.proc;
    info.cbClsExtra = c.classExtraBytes;
    info.cbWndExtra = c.windowExtraBytes;
    info.hInstance = c.instance;
    info.hIcon = c.icon;
    info.hCursor = c.cursor;
    info.hbrBackground = c.background;
    // A menu given by number comes back as that number, one given by name as a pointer to the kept
    // string, and no menu at all as null.
    info.lpszMenuName = c.menuId ? c.menuId : (c.menuName.empty() ? nullptr : c.menuName.c_str());
    info.lpszClassName = c.name.c_str();
    info.hIconSm = c.iconSmall;
}

}  // namespace

namespace platform::user {

// Takes the lock that LookUpClass expects its callers to hold. The shared pointer keeps the class
// object alive for the caller after the lock is released, even if the class is unregistered
// meanwhile.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
    Guard guard(Reg().lock);
    return LookUpClass(name);
}

}  // namespace platform::user

// The new class is filled in before the lock is taken and becomes visible to others only when it
// is put in the registry at the end, so a refused registration leaves nothing behind.
ATOM RegisterClassExW(const WNDCLASSEXW* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    // The name must be a real string here, because it is copied and its lower-case form becomes
    // the key; an atom is refused.
    if (IS_INTRESOURCE(lpWndClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    c->name = lpWndClass->lpszClassName;
    c->style = lpWndClass->style;
    c->proc = lpWndClass->lpfnWndProc;
    c->classExtraBytes = lpWndClass->cbClsExtra;
    c->windowExtraBytes = lpWndClass->cbWndExtra;
    c->instance = lpWndClass->hInstance;
    c->icon = lpWndClass->hIcon;
    c->iconSmall = lpWndClass->hIconSm;
    c->cursor = lpWndClass->hCursor;
    c->background = lpWndClass->hbrBackground;
    // A null menu name also takes this branch, which keeps it away from the wide-string assignment
    // below, where a null pointer is not allowed.
    if (IS_INTRESOURCE(lpWndClass->lpszMenuName))
        c->menuId = lpWndClass->lpszMenuName;
    else
        c->menuName = lpWndClass->lpszMenuName;

    Registry& reg = Reg();
    Guard guard(reg.lock);
    std::wstring key = LowerCase(c->name);
    // The test and the insertion happen under one Guard, so two threads cannot both register a
    // name. The key ignores case and the instance: after "MyClass", "MYCLASS" from another module
    // is refused as well.
    if (reg.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    c->atom = AtomFor(c->name);
    reg.classes[key] = c;
    return c->atom;
}

// Widens the structure and leaves the checks of name and procedure to RegisterClassExW. The small
// icon, which WNDCLASSW lacks, stays null from the zero initialisation.
ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
    if (!lpWndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    ex.style = lpWndClass->style;
    ex.lpfnWndProc = lpWndClass->lpfnWndProc;
    ex.cbClsExtra = lpWndClass->cbClsExtra;
    ex.cbWndExtra = lpWndClass->cbWndExtra;
    ex.hInstance = lpWndClass->hInstance;
    ex.hIcon = lpWndClass->hIcon;
    ex.hCursor = lpWndClass->hCursor;
    ex.hbrBackground = lpWndClass->hbrBackground;
    ex.lpszMenuName = lpWndClass->lpszMenuName;
    ex.lpszClassName = lpWndClass->lpszClassName;
    return RegisterClassExW(&ex);
}

// The instance is ignored, as names are shared by the whole registry. The atom's name is not
// removed here, only the class.
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    Registry& reg = Reg();
    Guard guard(reg.lock);
    std::shared_ptr<WindowClass> c = LookUpClass(lpClassName);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The key is made from the class's own name because lpClassName may be an atom. `c` still
    // holds the class, so its name stays readable through the erase.
    reg.classes.erase(LowerCase(c->name));
    return TRUE;
}

// Success answers the class's atom rather than plain TRUE, so callers should test for nonzero and
// not compare with TRUE.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
    if (!lpwcx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard guard(Reg().lock);
    std::shared_ptr<WindowClass> c = LookUpClass(lpszClass);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    FillClassInfo(*c, *lpwcx);
    return c->atom;
}

// Goes through a local WNDCLASSEXW and drops the small icon. The names copied out stay usable
// after `ex` is gone, since they point into the registered class.
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
    WNDCLASSEXW ex{};
    if (!lpWndClass || !GetClassInfoExW(hInstance, lpClassName, &ex))
        return FALSE;
    lpWndClass->style = ex.style;
    lpWndClass->lpfnWndProc = ex.lpfnWndProc;
    lpWndClass->cbClsExtra = ex.cbClsExtra;
    lpWndClass->cbWndExtra = ex.cbWndExtra;
    lpWndClass->hInstance = ex.hInstance;
    lpWndClass->hIcon = ex.hIcon;
    lpWndClass->hCursor = ex.hCursor;
    lpWndClass->hbrBackground = ex.hbrBackground;
    lpWndClass->lpszMenuName = ex.lpszMenuName;
    lpWndClass->lpszClassName = ex.lpszClassName;
    return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0)
        return 0;
    Guard guard(Reg().lock);
    const std::wstring& name = w->cls->name;
    // One place is kept for the terminator: "Button" with nMaxCount 4 gives "But" and answers 3,
    // and with nMaxCount 1 it gives an empty string and answers 0.
    int count = std::min<int>(static_cast<int>(name.size()), nMaxCount - 1);
    std::wmemcpy(lpClassName, name.c_str(), count);
    lpClassName[count] = L'\0';
    return count;
}

// Zero may be a real value, such as a null icon, so only the last error tells it from an index
// that has no case below.
ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return 0;
    Guard guard(Reg().lock);
    const WindowClass& c = *w->cls;
    switch (nIndex) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.windowExtraBytes);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.classExtraBytes);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}
