// The state GraphEx shares among its parts: the optional libraries with
// their functions, GDI+'s token, the display's depth and DPI, and the
// interface fonts. Implementation details of the GraphEx functions; nothing
// else includes this.
#pragma once

#include "foundation/renderer/GraphEx.h"

namespace graphex {

template <class Function>
Function As(FARPROC function) {
    return reinterpret_cast<Function>(function);
}

// Written by GraphEx_Init before other threads start, read-only afterwards.
// Never destroyed, so that the fonts stay valid until the process ends.
struct State {
    HMODULE msimg32 = nullptr;
    FARPROC gradientFill = nullptr;

    HMODULE uxtheme = nullptr;
    FARPROC isThemeActive = nullptr;
    FARPROC setWindowTheme = nullptr;
    FARPROC openThemeData = nullptr;
    FARPROC drawThemeBackground = nullptr;
    FARPROC closeThemeData = nullptr;
    FARPROC drawThemeText = nullptr;
    FARPROC getThemeBackgroundContentRect = nullptr;  // required for the group, offered to nobody
    FARPROC getThemePartSize = nullptr;

    HMODULE dwmapi = nullptr;
    FARPROC dwmIsCompositionEnabled = nullptr;  // required for the group, offered to nobody
    FARPROC dwmGetColorizationColor = nullptr;
    FARPROC dwmGetWindowAttribute = nullptr;

    HMODULE user32 = nullptr;
    FARPROC setLayeredWindowAttributes = nullptr;
    FARPROC setThreadDpiAwarenessContext = nullptr;

    // Media Foundation: only started and stopped here; its forwarders come
    // with the video players.
    HMODULE mf = nullptr;
    FARPROC mfCreateMediaSession = nullptr;
    FARPROC mfCreateTopology = nullptr;
    FARPROC mfCreateTopologyNode = nullptr;
    FARPROC mfGetService = nullptr;
    FARPROC mfCreateVideoRendererActivate = nullptr;
    HMODULE mfreadwrite = nullptr;
    FARPROC mfCreateSourceReaderFromURL = nullptr;
    HMODULE mfplat = nullptr;
    FARPROC mfStartup = nullptr;
    FARPROC mfShutdown = nullptr;
    FARPROC mfCreateAttributes = nullptr;
    FARPROC mfCreateMediaType = nullptr;
    FARPROC mfCreateSourceResolver = nullptr;

    bool gdiplusStarted = false;
    ULONG_PTR gdiplusToken = 0;
    bool deepDisplay = false;
    bool mediaFoundationUsable = false;
    LOGFONTW uiLogFont{};
    CFont uiFont;
    CFont underlineFont;
    CFont boldFont;
    CFont boldUnderlineFont;
    int dpiX = -1;
};

State& S();

}  // namespace graphex
