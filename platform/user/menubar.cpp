// The menu bar of a top-level window: its menu, layout and drawing.
#include "platform/user/menubar.h"

#include "platform/user/internal/frame.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/internal/menudata.h"
#include "platform/user/menu.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <map>
#include <mutex>
#include <string>

namespace platform::user {

namespace {

constexpr int kItemPadding = 7;  // on each side of an item's text

QColor SysColour(int index) {
    DWORD c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QFont MenuFont() { return IsGuiThread() ? QApplication::font() : QFont(); }

// The text as shown: "&&" is one '&', a single '&' marks the next letter.
std::wstring ShownText(const std::wstring& text, int* mnemonicAt = nullptr) {
    std::wstring shown;
    if (mnemonicAt)
        *mnemonicAt = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\t')
            break;
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != L'&' && mnemonicAt && *mnemonicAt < 0)
                *mnemonicAt = static_cast<int>(shown.size());
        }
        shown.push_back(text[i]);
    }
    return shown;
}

struct BarItem {
    std::wstring text;
    UINT flags = 0;
    bool bitmap = false;
};

std::vector<BarItem> ItemsOf(HMENU menu) {
    using namespace menudata;
    std::vector<BarItem> items;
    Guard guard(Table().lock);
    Menu* m = Lookup(menu);
    if (!m)
        return items;
    for (const MenuItem& item : m->items)
        items.push_back(BarItem{item.text, item.flags, (item.flags & MF_BITMAP) || item.bitmap});
    return items;
}

// The bar's rectangle in window coordinates, empty without a bar.
RECT BarOf(HWND hwnd) {
    DWORD style = 0, exStyle = 0;
    RECT rect{};
    bool menuBar = false;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return RECT{};
        style = w->style;
        exStyle = w->exStyle;
        rect = w->rect;
        menuBar = HasMenuBar(*w);
    }
    if (!menuBar)
        return RECT{};
    return LayOutFrame(style, exStyle, WidthOf(rect), HeightOf(rect), true, true).menuBar;
}

std::mutex highlightLock;
std::map<HWND, int>& Highlights() {
    static auto* highlights = new std::map<HWND, int>;
    return *highlights;
}

// A bitmap item of the bar: a plain square with a glyph.
void DrawMenuBarBitmap(QPainter& p, const QRect& r) {
    QRect box = r.adjusted(3, 3, -3, -3);
    p.setPen(SysColour(COLOR_MENUTEXT));
    p.drawRect(box);
}

}  // namespace

int MenuBarHighlight(HWND hwnd) {
    std::lock_guard<std::mutex> guard(highlightLock);
    auto it = Highlights().find(hwnd);
    return it == Highlights().end() ? -1 : it->second;
}

void SetMenuBarHighlight(HWND hwnd, int item) {
    {
        std::lock_guard<std::mutex> guard(highlightLock);
        if (item < 0)
            Highlights().erase(hwnd);
        else
            Highlights()[hwnd] = item;
    }
    DrawMenuBar(hwnd);
}

std::vector<RECT> LayOutMenuBar(HMENU menu, const RECT& bar) {
    std::vector<BarItem> items = ItemsOf(menu);
    QFontMetrics metrics(MenuFont());
    std::vector<RECT> rects;
    int x = bar.left;
    int square = HeightOf(bar);
    for (const BarItem& item : items) {
        int width = item.bitmap ? square
                                : metrics.horizontalAdvance(QString::fromStdWString(ShownText(item.text))) +
                                      2 * kItemPadding;
        rects.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    // Items marked MF_RIGHTJUSTIFY, and all after them, move to the bar's right end.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!(items[i].flags & MF_RIGHTJUSTIFY))
            continue;
        int shift = bar.right - rects.back().right;
        if (shift > 0)
            for (std::size_t j = i; j < rects.size(); ++j) {
                rects[j].left += shift;
                rects[j].right += shift;
            }
        break;
    }
    return rects;
}

void PaintMenuBar(QPainter& p, HWND hwnd, const RECT& bar) {
    HMENU menu = GetMenu(hwnd);
    p.fillRect(ToQRect(bar), SysColour(COLOR_MENUBAR));
    if (!menu)
        return;
    std::vector<BarItem> items = ItemsOf(menu);
    std::vector<RECT> rects = LayOutMenuBar(menu, bar);
    int highlighted = MenuBarHighlight(hwnd);
    p.setFont(MenuFont());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BarItem& item = items[i];
        QRect r = ToQRect(rects[i]);
        bool hot = static_cast<int>(i) == highlighted;
        if (hot)
            p.fillRect(r, SysColour(COLOR_MENUHILIGHT));
        if (item.bitmap) {
            DrawMenuBarBitmap(p, r);
            continue;
        }
        int mnemonic = -1;
        QString text = QString::fromStdWString(ShownText(item.text, &mnemonic));
        bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        p.setPen(SysColour(hot ? COLOR_HIGHLIGHTTEXT : grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace platform::user

using namespace platform::user;

HMENU GetMenu(HWND hWnd) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(hWnd);
    if (!w || w->IsChild())
        return nullptr;
    return reinterpret_cast<HMENU>(w->id);
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    if (hMenu && !IsMenu(hMenu))
        return FALSE;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->IsChild()) {
            SetLastError(ERROR_CHILD_WINDOW_MENU);
            return FALSE;
        }
        w->id = reinterpret_cast<UINT_PTR>(hMenu);
    }
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
    if (!IsWindow(hWnd))
        return FALSE;
    RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return TRUE;
}
