// System colours: from the desktop's palette, or the fixed colours of a light
// Windows desktop where no person looks (offscreen) so that pixels are stable.
#include "platform/user/internal/qtbridge.h"
#include "platform/user/paint.h"

#include <QApplication>
#include <QPalette>

#include <atomic>

namespace {

// The defaults of a light Windows 10 desktop, by COLOR_* index (0x00BBGGRR).
constexpr COLORREF kDefaultColours[] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25: unused
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};
constexpr int kColourCount = sizeof(kDefaultColours) / sizeof(kDefaultColours[0]);

constexpr COLORREF kUnseen = 0xFFFFFFFF;

COLORREF FromQt(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The palette role that stands for a system colour, where Qt has one.
bool PaletteColour(int index, COLORREF* colour) {
    const QPalette palette = QApplication::palette();
    auto take = [&](QPalette::ColorGroup group, QPalette::ColorRole role) {
        *colour = FromQt(palette.color(group, role));
        return true;
    };
    switch (index) {
    case COLOR_WINDOW: return take(QPalette::Active, QPalette::Base);
    case COLOR_WINDOWTEXT: return take(QPalette::Active, QPalette::Text);
    case COLOR_MENU:
    case COLOR_MENUBAR:
    case COLOR_BTNFACE: return take(QPalette::Active, QPalette::Button);
    case COLOR_MENUTEXT:
    case COLOR_BTNTEXT: return take(QPalette::Active, QPalette::ButtonText);
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT: return take(QPalette::Active, QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return take(QPalette::Active, QPalette::HighlightedText);
    case COLOR_BTNSHADOW: return take(QPalette::Active, QPalette::Mid);
    case COLOR_3DDKSHADOW:
    case COLOR_WINDOWFRAME: return take(QPalette::Active, QPalette::Shadow);
    case COLOR_BTNHIGHLIGHT: return take(QPalette::Active, QPalette::Light);
    case COLOR_3DLIGHT: return take(QPalette::Active, QPalette::Midlight);
    case COLOR_GRAYTEXT: return take(QPalette::Disabled, QPalette::Text);
    case COLOR_INFOBK: return take(QPalette::Active, QPalette::ToolTipBase);
    case COLOR_INFOTEXT: return take(QPalette::Active, QPalette::ToolTipText);
    case COLOR_HOTLIGHT: return take(QPalette::Active, QPalette::Link);
    case COLOR_APPWORKSPACE: return take(QPalette::Active, QPalette::Dark);
    default: return false;
    }
}

// The colours last read from the palette on the user-interface thread, for
// the other threads, which may not look at Qt's palette.
std::atomic<COLORREF> g_seen[kColourCount] = {
    kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen,
    kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen,
    kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen, kUnseen};
std::atomic<bool> g_seenAny{false};

}  // namespace

DWORD GetSysColor(int nIndex) {
    if (nIndex < 0 || nIndex >= kColourCount)
        return 0;
    COLORREF colour = kDefaultColours[nIndex];
    if (platform::user::IsGuiThread()) {
        if (!platform::user::IsOffscreen())
            PaletteColour(nIndex, &colour);
        g_seen[nIndex].store(colour);
        g_seenAny.store(true);
    } else if (g_seenAny.load()) {
        COLORREF seen = g_seen[nIndex].load();
        if (seen != kUnseen)
            colour = seen;
    }
    return colour;
}
