// GraphEx's start and end, its queries, the forwarders of the optional system
// functions, the interface fonts and the small services around them.
#include "foundation/renderer/GraphEx.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <vector>

#include "foundation/Log.h"
#include "foundation/renderer/GraphExState.h"

using graphex::As;
using graphex::S;
using graphex::State;

namespace {

constexpr int kDefaultDpi = 96;
constexpr LONG kBoldWeight = 700;

// Pairs an exported name with the address of the State slot that receives it, so one table serves
// both loading and clearing.
struct Lookup {
    const char* name;
    FARPROC* function;
};
using Group = std::vector<Lookup>;

// The optional libraries with the functions each group requires.
Group UxThemeGroup(State& s) {
    // The entries point into s itself, so a table can be rebuilt at any time, as GraphEx_Exit
    // does, and still reach the same slots. The names must match the library's exports exactly,
    // since one miss rejects the whole group.
    return {{"IsThemeActive", &s.isThemeActive},
            {"SetWindowTheme", &s.setWindowTheme},
            {"OpenThemeData", &s.openThemeData},
            {"DrawThemeBackground", &s.drawThemeBackground},
            {"CloseThemeData", &s.closeThemeData},
            {"DrawThemeText", &s.drawThemeText},
            {"GetThemeBackgroundContentRect", &s.getThemeBackgroundContentRect},
            {"GetThemePartSize", &s.getThemePartSize}};
}

Group DwmApiGroup(State& s) {
    return {{"DwmIsCompositionEnabled", &s.dwmIsCompositionEnabled},
            {"DwmGetColorizationColor", &s.dwmGetColorizationColor},
            {"DwmGetWindowAttribute", &s.dwmGetWindowAttribute}};
}

Group User32Group(State& s) {
    return {{"SetLayeredWindowAttributes", &s.setLayeredWindowAttributes},
            {"SetThreadDpiAwarenessContext", &s.setThreadDpiAwarenessContext}};
}

Group MfGroup(State& s) {
    return {{"MFCreateMediaSession", &s.mfCreateMediaSession},
            {"MFCreateTopology", &s.mfCreateTopology},
            {"MFCreateTopologyNode", &s.mfCreateTopologyNode},
            {"MFGetService", &s.mfGetService},
            {"MFCreateVideoRendererActivate", &s.mfCreateVideoRendererActivate}};
}

Group MfReadWriteGroup(State& s) { return {{"MFCreateSourceReaderFromURL", &s.mfCreateSourceReaderFromURL}}; }

Group MfPlatGroup(State& s) {
    return {{"MFStartup", &s.mfStartup},
            {"MFShutdown", &s.mfShutdown},
            {"MFCreateAttributes", &s.mfCreateAttributes},
            {"MFCreateMediaType", &s.mfCreateMediaType},
            {"MFCreateSourceResolver", &s.mfCreateSourceResolver}};
}

void Clear(const Group& group) {
    for (const Lookup& lookup : group)
        *lookup.function = nullptr;
}

// Loads the library and looks up its group: all or none. A library that
// lacks one of the functions is freed again.
bool LoadGroup(const wchar_t* library, HMODULE& module, const Group& group) {
    // The handle goes straight into the caller's State field, which is therefore non-null after
    // the call only if the whole group was found. Queries elsewhere rely on this: testing the
    // module is enough to know that each slot of its group is filled.
    module = LoadLibraryW(library);
    if (!module)
        return false;
    bool complete = true;
    // The loop goes on after a miss, so each slot is overwritten; the flag alone remembers the
    // failure.
    for (const Lookup& lookup : group) {
        *lookup.function = GetProcAddress(module, lookup.name);
        complete = complete && *lookup.function != nullptr;
    }
    if (!complete) {
        // Slots are cleared before the library is freed, so none is left pointing into unloaded
        // code.
        Clear(group);
        FreeLibrary(module);
        module = nullptr;
    }
    return complete;
}

// Also fits a group that never loaded: its slots and module are already null, so nothing is freed
// and a second call does no harm.
void Unload(HMODULE& module, const Group& group) {
    Clear(group);
    if (module)
        FreeLibrary(module);
    module = nullptr;
}

void LogLibrary(const wchar_t* name, bool loaded) {
    // The second wording also appears for a library that exists but lacks one of its functions,
    // because LoadGroup reports both cases as false.
    LogMessage(CAT_INIT, L"GraphEx_Init() - %s %s", name, loaded ? L"geladen" : L"nicht gefunden");
}

void StartGdiPlus(State& s) {
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, own thread, external codecs
    // The token is kept because GdiplusShutdown needs it; the flag records whether there is a
    // start to undo. No output structure is needed while GDI+ runs its own background thread.
    s.gdiplusStarted = Gdiplus::GdiplusStartup(&s.gdiplusToken, &input, nullptr) == Gdiplus::Ok;
}

bool IsDisplayDeep() {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDCEx(desktop, nullptr, DCX_CACHE | DCX_WINDOW);
    if (!dc)
        return false;
    // 8 bits per pixel still counts as shallow, 16 as deep; without a device context the answer is
    // false as well.
    const bool deep = GetDeviceCaps(dc, BITSPIXEL) > 8;
    ReleaseDC(desktop, dc);
    return deep;
}

void MakeFont(CFont& font, const LOGFONTW& logFont) {
    // A CFont that already holds a handle must give it up before it takes a new one, so the same
    // object can be refilled and pointers to it stay good.
    if (font.GetSafeHandle())
        font.DeleteObject();
    font.CreateFontIndirect(&logFont);
}

// The message font and its underlined, bold and bold underlined forms.
void MakeFonts(State& s) {
    NONCLIENTMETRICSW metrics{};
    // The size without the padded border, which every Windows version takes.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    // The structure starts zeroed: if the call fails, the fonts are made from an all-zero
    // LOGFONTW, for which GDI chooses defaults.
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    s.uiLogFont = metrics.lfMessageFont;
    // One working copy is changed step by step, so the order counts: underline goes off again
    // before the weight is raised, or the bold font would be underlined too. s.uiLogFont keeps the
    // plain form.
    LOGFONTW font = s.uiLogFont;
    MakeFont(s.uiFont, font);
    font.lfUnderline = TRUE;
    MakeFont(s.underlineFont, font);
    font.lfUnderline = FALSE;
    font.lfWeight = kBoldWeight;
    MakeFont(s.boldFont, font);
    font.lfUnderline = TRUE;
    MakeFont(s.boldUnderlineFont, font);
}

int ReadDpiX() {
    HDC screen = GetDC(nullptr);
    // -1 marks a DPI that could not be read; GraphEx_ScaleByDpi then leaves values unscaled.
    if (!screen)
        return -1;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

namespace graphex {

// Created on the first call and never deleted, so the state and its fonts remain valid even while
// static objects are being destroyed at process end.
State& S() {
    static State* const state = new State;
    return *state;
}

}  // namespace graphex

void GraphEx_Init() {
    State& s = S();
    // Loaded by hand rather than through LoadGroup, which would free the library if its function
    // were missing.
    s.msimg32 = LoadLibraryW(L"msimg32.dll");
    // The library stays loaded even without the function.
    s.gradientFill = s.msimg32 ? GetProcAddress(s.msimg32, "GradientFill") : nullptr;
    LogLibrary(L"msimg32.dll", s.msimg32 != nullptr);
    LogLibrary(L"uxtheme.dll", LoadGroup(L"uxtheme.dll", s.uxtheme, UxThemeGroup(s)));
    StartGdiPlus(s);
    s.deepDisplay = IsDisplayDeep();
    LogLibrary(L"dwmapi.dll", LoadGroup(L"dwmapi.dll", s.dwmapi, DwmApiGroup(s)));
    LogLibrary(L"user32.dll", LoadGroup(L"user32.dll", s.user32, User32Group(s)));
    LogLibrary(L"mf.dll", LoadGroup(L"mf.dll", s.mf, MfGroup(s)));
    LogLibrary(L"mfreadwrite.dll", LoadGroup(L"mfreadwrite.dll", s.mfreadwrite, MfReadWriteGroup(s)));
    LogLibrary(L"mfplat.dll", LoadGroup(L"mfplat.dll", s.mfplat, MfPlatGroup(s)));
    using MFStartupFunction = HRESULT (*)(ULONG, DWORD);
    // The order of the tests matters: mfStartup is filled only when the mfplat group is complete,
    // so the call comes after the module checks. A successful start has to be matched by one
    // MFShutdown, and this flag tells GraphEx_Exit whether to make it.
    s.mediaFoundationUsable = s.mf && s.mfreadwrite && s.mfplat &&
                              SUCCEEDED(As<MFStartupFunction>(s.mfStartup)(MF_VERSION, MFSTARTUP_LITE));
    LogMessage(CAT_INIT, L"GraphEx_Init() - Media Foundation %s",
               s.mediaFoundationUsable ? L"verwendbar" : L"nicht verwendbar");
    MakeFonts(s);
    s.dpiX = ReadDpiX();
}

void GraphEx_Exit() {
    State& s = S();
    if (s.msimg32)
        FreeLibrary(s.msimg32);
    s.msimg32 = nullptr;
    s.gradientFill = nullptr;
    Unload(s.uxtheme, UxThemeGroup(s));
    // Shut down only after a successful start, since otherwise there is no valid token.
    if (s.gdiplusStarted)
        Gdiplus::GdiplusShutdown(s.gdiplusToken);
    s.gdiplusStarted = false;
    Unload(s.dwmapi, DwmApiGroup(s));
    Unload(s.user32, User32Group(s));
    // Has to run before the mfplat group is unloaded below, which clears mfShutdown and frees the
    // code behind it.
    if (s.mediaFoundationUsable)
        As<HRESULT (*)()>(s.mfShutdown)();
    s.mediaFoundationUsable = false;
    Unload(s.mf, MfGroup(s));
    Unload(s.mfreadwrite, MfReadWriteGroup(s));
    Unload(s.mfplat, MfPlatGroup(s));
}

// Both values are fixed in GraphEx_Init, so a later change of the display's depth is not noticed.
bool GraphEx_CanUseAdvancedGraphics() { return S().gdiplusStarted && S().deepDisplay; }

bool GraphEx_IsMediaFoundationUsable() { return S().mediaFoundationUsable; }

bool GraphEx_IsUxThemeLoaded() { return S().uxtheme != nullptr; }

bool GraphEx_IsThemeActive() {
    const State& s = S();
    // The module test comes first because isThemeActive is null without it. The theme state is
    // asked anew on each call and so follows the user's settings, while dwmapi only shows that the
    // library is there, not that composition is switched on.
    return s.uxtheme && As<decltype(&IsThemeActive)>(s.isThemeActive)() && s.dwmapi;
}

HRESULT GraphEx_MFCreateAttributes(IMFAttributes** attributes, UINT32 initialSize) {
    // As turns the untyped slot into a function pointer; decltype takes the signature from the
    // system header without linking to the function. Neither this nor the following Media
    // Foundation forwarders test the slot, so a call without a loaded group would go through a
    // null pointer.
    return As<decltype(&MFCreateAttributes)>(S().mfCreateAttributes)(attributes, initialSize);
}

HRESULT GraphEx_MFCreateMediaSession(IMFAttributes* configuration, IMFMediaSession** session) {
    return As<decltype(&MFCreateMediaSession)>(S().mfCreateMediaSession)(configuration, session);
}

HRESULT GraphEx_MFCreateMediaType(IMFMediaType** type) {
    return As<decltype(&MFCreateMediaType)>(S().mfCreateMediaType)(type);
}

HRESULT GraphEx_MFCreateSourceReaderFromURL(LPCWSTR url, IMFAttributes* attributes, IMFSourceReader** reader) {
    return As<decltype(&MFCreateSourceReaderFromURL)>(S().mfCreateSourceReaderFromURL)(url, attributes, reader);
}

HRESULT GraphEx_MFCreateSourceResolver(IMFSourceResolver** resolver) {
    return As<decltype(&MFCreateSourceResolver)>(S().mfCreateSourceResolver)(resolver);
}

HRESULT GraphEx_MFCreateTopology(IMFTopology** topology) {
    return As<decltype(&MFCreateTopology)>(S().mfCreateTopology)(topology);
}

HRESULT GraphEx_MFCreateTopologyNode(MF_TOPOLOGY_TYPE type, IMFTopologyNode** node) {
    return As<decltype(&MFCreateTopologyNode)>(S().mfCreateTopologyNode)(type, node);
}

HRESULT GraphEx_MFCreateVideoRendererActivate(HWND video, IMFActivate** activate) {
    return As<decltype(&MFCreateVideoRendererActivate)>(S().mfCreateVideoRendererActivate)(video, activate);
}

HRESULT GraphEx_MFGetService(IUnknown* object, REFGUID service, REFIID riid, LPVOID* result) {
    return As<decltype(&MFGetService)>(S().mfGetService)(object, service, riid, result);
}

HTHEME GraphEx_OpenThemeData(HWND hwnd, LPCWSTR classList) {
    // The theme forwarders need only the uxtheme group, so GraphEx_IsUxThemeLoaded is a sufficient
    // check. A handle obtained here is to be closed with GraphEx_CloseThemeData.
    return As<decltype(&OpenThemeData)>(S().openThemeData)(hwnd, classList);
}

HRESULT GraphEx_CloseThemeData(HTHEME theme) { return As<decltype(&CloseThemeData)>(S().closeThemeData)(theme); }

HRESULT GraphEx_DrawThemeBackground(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect,
                                    const RECT* clipRect) {
    return As<decltype(&DrawThemeBackground)>(S().drawThemeBackground)(theme, hdc, partId, stateId, rect, clipRect);
}

HRESULT GraphEx_DrawThemeText(HTHEME theme, HDC hdc, int partId, int stateId, LPCWSTR text, int textLength,
                              DWORD textFlags, DWORD textFlags2, const RECT* rect) {
    return As<decltype(&DrawThemeText)>(S().drawThemeText)(theme, hdc, partId, stateId, text, textLength, textFlags,
                                                            textFlags2, rect);
}

HRESULT GraphEx_GetThemePartSize(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect,
                                 THEMESIZE sizeKind, SIZE* size) {
    return As<decltype(&GetThemePartSize)>(S().getThemePartSize)(theme, hdc, partId, stateId, rect, sizeKind, size);
}

bool GraphEx_SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    // The group is all or none: on a system without SetThreadDpiAwarenessContext this returns
    // false too, even if user32 has the layered-window function.
    if (!S().user32)
        return false;
    return As<decltype(&SetLayeredWindowAttributes)>(S().setLayeredWindowAttributes)(hwnd, key, alpha, flags);
}

DPI_AWARENESS_CONTEXT GraphEx_SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context) {
    // The null result doubles as a marker: passed to GraphEx_RestoreThreadDpiAwarenessContext, it
    // makes that call do nothing, so callers can pair the two without checking.
    if (!S().setThreadDpiAwarenessContext)
        return nullptr;
    return As<decltype(&SetThreadDpiAwarenessContext)>(S().setThreadDpiAwarenessContext)(context);
}

void GraphEx_RestoreThreadDpiAwarenessContext(const DPI_AWARENESS_CONTEXT& saved) {
    if (saved && S().setThreadDpiAwarenessContext)
        As<decltype(&SetThreadDpiAwarenessContext)>(S().setThreadDpiAwarenessContext)(saved);
}

CFont* GraphEx_GetUIFont() { return &S().uiFont; }

CFont* GraphEx_GetUnderlineFont() { return &S().underlineFont; }

CFont* GraphEx_GetBoldFont() { return &S().boldFont; }

CFont* GraphEx_GetBoldUnderlineFont() { return &S().boldUnderlineFont; }

const LOGFONTW& GraphEx_GetUILogFont() { return S().uiLogFont; }

void GraphEx_GetUIFontMetrics(TEXTMETRICW* metrics) {
    // An information context is enough for measuring and cannot be drawn on.
    CDC display;
    display.CreateIC(L"DISPLAY", nullptr, nullptr, nullptr);
    CFont* previous = display.SelectObject(&S().uiFont);
    display.GetTextMetrics(metrics);
    // The old font goes back in before the context is destroyed at the end of the scope, so the
    // shared font is not left selected in it.
    display.SelectObject(previous);
}

int GraphEx_ScaleByDpi(int value) {
    const int dpi = S().dpiX;
    // At 144 DPI, 10 becomes 15 and 5 becomes 8 (7.5 rounded); at 96 values stay as they are.
    // MulDiv keeps the product in 64 bits, so it cannot overflow on the way.
    return dpi > 0 ? MulDiv(value, dpi, kDefaultDpi) : value;
}

bool GraphEx_GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid) {
    UINT count = 0, size = 0;
    // The first call only asks for sizes. size is in bytes and covers the strings too, so it is
    // more than count records, and the buffer must be allocated from it.
    if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0)
        return false;
    // The codec records are followed by their strings in the same block.
    std::vector<std::byte> buffer(size);
    // The MimeType pointers lead into this same buffer, which therefore has to live until the
    // search ends; the CLSID is copied out by value.
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::DllExports::GdipGetImageEncoders(count, size, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        // The comparison is case-sensitive, so "image/PNG" would not find "image/png". The first
        // match wins, and without one clsid is left untouched.
        if (encoders[i].MimeType && std::wcscmp(encoders[i].MimeType, mimeType) == 0) {
            *clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

bool GraphEx_SetExplorerTheme(HWND hwnd) {
    // This check also guarantees that the uxtheme group is loaded, and with it the setWindowTheme
    // slot used next.
    if (!GraphEx_IsThemeActive())
        return false;
    As<decltype(&SetWindowTheme)>(S().setWindowTheme)(hwnd, L"Explorer", nullptr);
    // 20 characters hold both class names compared below (13 characters each); a longer name is
    // cut to 19 and then matches neither.
    wchar_t className[20] = {};
    GetClassNameW(hwnd, className, 20);
    // Mask and value are the same bit, so double buffering is switched on and the control's other
    // extended styles stay as they were.
    if (std::wcscmp(className, WC_LISTVIEWW) == 0)
        SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
    else if (std::wcscmp(className, WC_TREEVIEWW) == 0)
        SendMessageW(hwnd, TVM_SETEXTENDEDSTYLE, TVS_EX_DOUBLEBUFFER, TVS_EX_DOUBLEBUFFER);
    // Windows of other classes also end here with true: they were given the theme but no double
    // buffering.
    return true;
}
