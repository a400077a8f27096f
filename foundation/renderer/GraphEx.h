// GraphEx: what all drawing code shares. It finds out once, at start-up, what
// the system offers beyond the base (gradient fill, visual themes, desktop
// composition, layered windows and per-thread DPI awareness, Media
// Foundation), starts GDI+, and makes the four interface fonts; other code asks
// it whether a feature is usable and calls the optional functions through it.
// With it come the interface colours (Windows COLORREF values, 0x00BBGGRR),
// small drawing helpers for device contexts, the drag rectangle and the
// pixel-filter engine for device contexts.
//
// GraphEx_Init runs on the user-interface thread before any window exists;
// queries and forwarders may be called from any thread afterwards. The drawing
// functions and the drag rectangle belong to the user-interface thread.
#pragma once

#include "platform/afxwin/afxwin.h"
#include "platform/gdi/wingdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfidl.h"
#include "platform/media/mfreadwrite.h"

namespace common::renderer {
class PixelFilter;
}

// --- Start and end ------------------------------------------------------------

// Loads the optional system libraries (a group is all or none), starts GDI+,
// reads the display's depth and horizontal DPI and makes the interface fonts;
// logs each library in the category CAT_INIT. Called once at start-up, after
// the logging switches are read.
void GraphEx_Init();
// Frees the optional libraries (their functions are cleared) and shuts GDI+
// and Media Foundation down; the fonts stay.
void GraphEx_Exit();

// --- Queries --------------------------------------------------------------------

// GDI+ started and the display deeper than 8 bits per pixel: callers then draw
// GDI+ gradients and the layered drag rectangle.
bool GraphEx_CanUseAdvancedGraphics();
bool GraphEx_IsMediaFoundationUsable();
bool GraphEx_IsUxThemeLoaded();
// Themes loaded and active, and desktop composition loaded: the themed look.
bool GraphEx_IsThemeActive();

// --- Forwarders of the optional functions (ask the queries first) ------------------

HTHEME GraphEx_OpenThemeData(HWND hwnd, LPCWSTR classList);
HRESULT GraphEx_CloseThemeData(HTHEME theme);
HRESULT GraphEx_DrawThemeBackground(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect,
                                    const RECT* clipRect);
HRESULT GraphEx_DrawThemeText(HTHEME theme, HDC hdc, int partId, int stateId, LPCWSTR text, int textLength,
                              DWORD textFlags, DWORD textFlags2, const RECT* rect);
HRESULT GraphEx_GetThemePartSize(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect,
                                 THEMESIZE sizeKind, SIZE* size);
// Does nothing and returns false without the user32 group.
bool GraphEx_SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);

// Media Foundation's functions (ask GraphEx_IsMediaFoundationUsable first).
HRESULT GraphEx_MFCreateAttributes(IMFAttributes** attributes, UINT32 initialSize);
HRESULT GraphEx_MFCreateMediaSession(IMFAttributes* configuration, IMFMediaSession** session);
HRESULT GraphEx_MFCreateMediaType(IMFMediaType** type);
HRESULT GraphEx_MFCreateSourceReaderFromURL(LPCWSTR url, IMFAttributes* attributes, IMFSourceReader** reader);
HRESULT GraphEx_MFCreateSourceResolver(IMFSourceResolver** resolver);
HRESULT GraphEx_MFCreateTopology(IMFTopology** topology);
HRESULT GraphEx_MFCreateTopologyNode(MF_TOPOLOGY_TYPE type, IMFTopologyNode** node);
HRESULT GraphEx_MFCreateVideoRendererActivate(HWND video, IMFActivate** activate);
HRESULT GraphEx_MFGetService(IUnknown* object, REFGUID service, REFIID riid, LPVOID* result);

// Enters an awareness for the calling thread and returns the previous one;
// null, changing nothing, without the user32 group.
DPI_AWARENESS_CONTEXT GraphEx_SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context);
// Sets a saved (non-null) awareness back.
void GraphEx_RestoreThreadDpiAwarenessContext(const DPI_AWARENESS_CONTEXT& saved);

// --- Interface fonts (owned here, valid from GraphEx_Init on) ------------------------

// The system's message font: the font of most painters and the base of every
// renderer font.
CFont* GraphEx_GetUIFont();
CFont* GraphEx_GetUnderlineFont();
// Weight 700.
CFont* GraphEx_GetBoldFont();
CFont* GraphEx_GetBoldUnderlineFont();
const LOGFONTW& GraphEx_GetUILogFont();
// The interface font's metrics, measured on an information context of the
// display.
void GraphEx_GetUIFontMetrics(TEXTMETRICW* metrics);

// --- Other services ------------------------------------------------------------------

// value * dpiX / 96, rounded, when the DPI could be read; else value.
int GraphEx_ScaleByDpi(int value);
// The GDI+ image encoder of exactly that MIME type ("image/png").
bool GraphEx_GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid);
// Gives a list view or tree view the Explorer look with double buffering;
// false, changing nothing, unless the themed look is active.
bool GraphEx_SetExplorerTheme(HWND hwnd);

// --- Interface colours (COLORREF) ------------------------------------------------

// (G * 0.587 + R * 0.299 + B * 0.114) truncated, without a rounding term:
// 0..255; a grey's luminance is its value.
int GraphEx_GetLuminance(COLORREF color);
// White on dark colours (luminance below 150), black on light ones.
COLORREF GraphEx_GetContrastTextColor(COLORREF color);
// steps times: each channel becomes its half plus the target's half (both
// truncated); steps <= 0 returns the colour.
COLORREF GraphEx_BlendColor(COLORREF color, COLORREF target, int steps);
// The colour in the shell's hue, luminance and saturation (0..240) with the
// luminance and saturation scaled (truncated, at most 240; saturation at
// least 1), back in RGB with the same hue.
COLORREF GraphEx_AdjustColorHLS(COLORREF color, double lumFactor, double satFactor);
// The colour brightened or darkened in steps of the shell's luminance until
// its luminance (0.30 R + 0.59 G + 0.11 B) meets the reference's, or a step
// changes nothing.
COLORREF GraphEx_MatchLuminance(COLORREF color, COLORREF reference);
// The desktop composition colour, else the button face.
COLORREF GraphEx_GetAccentColor();
// The button shadow and the dark shadow, half each.
COLORREF GraphEx_GetDarkShadowColor();
COLORREF GraphEx_GetPanelColor();
// Three quarters button face, one quarter accent colour.
COLORREF GraphEx_GetAccentPanelColor();

// --- Drawing on device contexts ----------------------------------------------------

// The themed selection background of list rows; rect grows by the four
// amounts (the caller's rectangle keeps that). False, drawing nothing, unless
// the themed look is active.
bool GraphEx_DrawThemedSelection(CDC* dc, RECT* rect, int growLeft, int growTop, int growRight, int growBottom,
                                 COLORREF color, int steps);
// A sunken outer edge on all four sides, flat in the themed look.
void GraphEx_DrawSunkenBorder(CDC* dc, RECT* rect);
// msimg32's two-vertex gradient from the top-left (from) to the bottom-right
// (to); false without GradientFill.
bool GraphEx_GradientFillRect(CDC* dc, const RECT* rect, COLORREF from, COLORREF to, bool horizontal);
// A closed rounded-rectangle path of four arcs (alternate fill mode), owned by
// the caller; exact draws the lower corners as large as the upper ones.
Gdiplus::GpPath* GraphEx_CreateRoundRectPath(int left, int top, int right, int bottom, int radius, bool exact);
// A rounded rectangle filled from the window colour blended steps times
// towards colour (top) to colour (bottom).
void GraphEx_FillRoundRectGradient(CDC* dc, const RECT* rect, COLORREF color, int radius, int steps, bool exact);
void GraphEx_DrawRoundRect(CDC* dc, const RECT* rect, COLORREF color, int radius, float penWidth, bool dashed,
                           bool exact);
// The open path through the points, filled with a gradient from start (from)
// to end (to) and outlined; 0xFFFFFFFF leaves out the fill (either colour) or
// the outline.
void GraphEx_DrawGradientPolygon(CDC* dc, const POINT* points, int count, COLORREF from, COLORREF to, POINT start,
                                 POINT end, COLORREF outline);
// The colour of a scroll-bar track: halftone pattern with dither or on a
// device of at most 8 bits per pixel, else the solid mean.
void GraphEx_FillHalftoneRect(CDC* dc, const RECT* rect, bool dither);
// A bitmap resource of the application's resource module at its own size.
bool GraphEx_DrawBitmapResource(CDC* dc, unsigned bitmapId, int x, int y, DWORD rop);

// Runs a pixel filter over a rectangle of a device context, within its clip;
// rect grows by the filter's margin (in place). Pixels the filter reads
// outside the context's surface are the outside colour.
void GraphEx_ApplyPixelFilter(CDC* dc, RECT* rect, common::renderer::PixelFilter* filter, COLORREF outside);

// --- Drag rectangle ---------------------------------------------------------------------

// Shows the half-transparent drag rectangle at rect (screen coordinates) with
// style (bit 0 framed, bit 1 caption inset, bit 2 hint text), or hides it;
// false, doing nothing, on a display of at most 8 bits per pixel.
bool GraphEx_ShowDragRect(const RECT* rect, int style, bool hide);
// Focuses the window and flashes a rectangle over its frame twice.
void GraphEx_FlashWindowRect(CWnd* window);
