// The Qt pop-up a person uses: items made from the menu data, pictures from
// the painting layer, owner-drawn items drawn by their owner, and the keys.
#include "platform/user/internal/popupwidget.h"

#include "platform/user/input.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/internal/menudata.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"
#include "platform/user/metrics.h"
#include "platform/user/platformwindow.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>

namespace platform::user {

namespace {

// A copy of one row of a menu. Working on copies lets the pop-up be built, and messages be sent to
// the owner, without the menu table's lock being held.
struct Item {
    std::wstring text;
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU popup = nullptr;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
};

// Copies the menu's items while the table is locked; the lock ends with the return. A handle that
// Lookup does not find gives an empty list. An item's index here is its position in the menu,
// which Fill relies on.
std::vector<Item> ItemsOf(HMENU menu) {
    using namespace menudata;
    std::vector<Item> items;
    Guard guard(Table().lock);
    if (Menu* m = Lookup(menu))
        for (const MenuItem& item : m->items)
            items.push_back(Item{item.text, item.flags, item.id, item.popup, item.data, item.bitmap, item.checked,
                                 item.unchecked});
    return items;
}

QColor SysColour(int index) {
    DWORD c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The position goes in the low word and the system-menu flag in the high one: position 2 of a
// system menu gives 0x00010002.
LPARAM InitParam(int position, bool system) { return MAKELPARAM(position, system ? TRUE : FALSE); }

wchar_t Folded(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// The item's picture: its bitmap, else the check-mark bitmap of its state.
QImage PictureOf(const Item& item, HWND owner) {
    QSize glyph(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
    QColor text = SysColour(COLOR_MENUTEXT);
    QImage picture = MenuItemBitmap(item.bitmap, glyph, text, owner);
    if (picture.isNull())
        picture = MenuItemBitmap((item.flags & MF_CHECKED) ? item.checked : item.unchecked, glyph, text, owner);
    return picture;
}

// An item its owner draws: measured once (WM_MEASUREITEM) when the pop-up is
// filled, drawn (WM_DRAWITEM) into an image whenever it is painted, with the
// state the pop-up gives it. The mouse goes through to the pop-up, which
// tracks and chooses it as any other item.
class OwnerDrawnItem : public QWidget {
public:
    OwnerDrawnItem(PopupWidget* popup, QAction* action, const Item& item)
        : popup_(popup), action_(action), item_(item) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Zeroed first, so an owner that leaves the message unanswered gives a size of 0 by 0,
        // which the limits below raise to 1 by 1.
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemID = static_cast<UINT>(item.id);
        measure.itemData = item.data;
        // SendMessageW returns only after the owner has handled the message, so the sizes can be
        // read from this local structure straight afterwards.
        SendMessageW(popup->Loop()->owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        size_ = QSize(std::max<int>(1, static_cast<int>(measure.itemWidth)),
                      std::max<int>(1, static_cast<int>(measure.itemHeight)));
        setFixedHeight(size_.height());
        setMinimumWidth(size_.width());
    }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override {
        // The selection is asked of the pop-up at each paint because it moves while the menu is
        // open; the other states come from the copy made when the pop-up was filled.
        UINT state = 0;
        if (popup_->activeAction() == action_)
            state |= ODS_SELECTED;
        if (item_.flags & MF_GRAYED)
            state |= ODS_GRAYED;
        if (item_.flags & MF_DISABLED)
            state |= ODS_DISABLED;
        if (item_.flags & MF_CHECKED)
            state |= ODS_CHECKED;
        if (item_.flags & MF_DEFAULT)
            state |= ODS_DEFAULT;
        QImage image(size(), QImage::Format_RGB32);
        // Whatever the owner leaves undrawn shows the menu's background colour.
        image.fill(SysColour(COLOR_MENU));
        MenuPainting painting = GetMenuPainting();
        HWND owner = popup_->Loop()->owner;
        if (painting.drawInto && IsWindow(owner)) {
            painting.drawInto(&image, [&](HDC dc) {
                DRAWITEMSTRUCT draw{};
                draw.CtlType = ODT_MENU;
                draw.itemID = static_cast<UINT>(item_.id);
                draw.itemAction = ODA_DRAWENTIRE;
                draw.itemState = state;
                // For a menu item this field carries the menu's handle, not a window's.
                draw.hwndItem = reinterpret_cast<HWND>(popup_->Menu());
                draw.hDC = dc;
                draw.rcItem = RECT{0, 0, width(), height()};
                draw.itemData = item_.data;
                SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
            });
        }
        QPainter(this).drawImage(0, 0, image);
    }

private:
    PopupWidget* popup_;
    QAction* action_;
    Item item_;
    QSize size_;
};

void Select(HWND owner, HMENU holder, UINT command, UINT flags) {
    SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(command, flags), reinterpret_cast<LPARAM>(holder));
}

}  // namespace

PopupWidget::PopupWidget(HMENU menu, std::shared_ptr<PopupLoop> loop, PopupWidget* parentPopup)
    : QMenu(parentPopup), menu_(menu), loop_(std::move(loop)), parentPopup_(parentPopup) {
    // The choice reaches the pop-up the loop began with, from any sub-menu.
    if (!parentPopup_)
        connect(this, &QMenu::triggered, this, [this](QAction* action) {
            loop_->outcome.command = static_cast<UINT>(action->data().toULongLong());
        });
}

PopupWidget::~PopupWidget() = default;

// Rebuilds the pop-up from the menu data as it is now. It runs again each time a sub-menu is about
// to show, so the old actions and the sub-menu widgets made for them must go first.
void PopupWidget::Fill() {
    clear();
    for (PopupWidget* sub : subMenus_)
        delete sub;
    subMenus_.clear();
    const HWND owner = loop_->owner;
    const bool notify = loop_->notify;
    const bool system = loop_->system;
    std::vector<Item> items = ItemsOf(menu_);
    // Each pass adds exactly one action, separators included, so an index into actions() equals
    // the menu position. AskOwner depends on that when the owner names an item by position.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        QImage picture = PictureOf(item, owner);
        QIcon icon = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
        QAction* action = nullptr;
        if (item.flags & MF_SEPARATOR) {
            addSeparator();
            continue;
        }
        if (item.popup) {
            // The sub-menu starts out empty and is filled only when it is about to show, so deeper
            // levels are not built until they are opened.
            auto* sub = new PopupWidget(item.popup, loop_, this);
            subMenus_.push_back(sub);
            sub->setTitle(platform::user::ShownQString(item.text));
            sub->setIcon(icon);
            action = addMenu(sub);
            HMENU popup = item.popup;
            int position = static_cast<int>(i);
            // The owner is told before the sub-menu is filled, so that items it adds, removes or
            // grays in answer are in what appears. Without notification the filling still takes
            // place.
            connect(sub, &QMenu::aboutToShow, sub, [=] {
                if (notify)
                    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), InitParam(position, system));
                sub->Fill();
            });
        } else if (item.flags & MF_OWNERDRAW) {
            auto* drawn = new QWidgetAction(this);
            drawn->setDefaultWidget(new OwnerDrawnItem(this, drawn, item));
            addAction(drawn);
            action = drawn;
            // A move of the highlight has to redraw both the item that gains it and the one that
            // loses it, so each owner-drawn item repaints whenever any item is highlighted.
            connect(this, &QMenu::hovered, drawn->defaultWidget(), [drawn] { drawn->defaultWidget()->update(); });
        } else {
            action = addAction(icon, platform::user::ShownQString(item.text));
            // A check-mark bitmap shows the check; Qt's own check otherwise.
            if ((item.flags & MF_CHECKED) && !((item.checked || item.unchecked) && !item.bitmap)) {
                // An item with its own bitmap gets Qt's check even if it has check-mark bitmaps,
                // since PictureOf then shows the item's bitmap and not the state's.
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (item.flags & MF_DEFAULT) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
        }
        action->setEnabled(enabled);
        if (!item.popup)
            action->setData(QVariant::fromValue<qulonglong>(item.id));
        // WM_MENUSELECT names a sub-menu item by position and any other by its command: the third
        // item, if it opens a sub-menu, is reported as 2. The flags are cut to 16 bits because
        // they share one WPARAM with this number.
        UINT id = item.popup ? static_cast<UINT>(i) : static_cast<UINT>(item.id);
        UINT flags = (item.flags & 0xFFFF) | (item.popup ? MF_POPUP : 0);
        HMENU menu = menu_;
        connect(action, &QAction::hovered, action, [=] {
            if (notify)
                Select(owner, menu, id, flags);
        });
    }
}

// Compares without regard to case; an item whose text marks no mnemonic leaves the index at -1 and
// is passed over.
bool PopupWidget::HasMnemonic(wchar_t key) const {
    for (const Item& item : ItemsOf(menu_)) {
        int at = -1;
        std::wstring shown = ShownMenuText(item.text, &at);
        if (at >= 0 && Folded(shown[static_cast<std::size_t>(at)]) == Folded(key))
            return true;
    }
    return false;
}

// Moves along the menu bar are taken first, then characters that match no mnemonic; everything
// else, matching mnemonics included, goes to Qt. With a plain item active, Right records a bar
// move of 1, even from within a sub-menu.
void PopupWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (loop_->fromMenuBar && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        QAction* active = activeAction();
        const bool opensSubMenu = active && active->menu() && active->isEnabled();
        // Left in a sub-menu closes it (Qt does); Right on a sub-menu item opens it.
        if ((key == Qt::Key_Left && !parentPopup_) || (key == Qt::Key_Right && !opensSubMenu)) {
            MoveAlongBar(key == Qt::Key_Left ? -1 : 1);
            return;
        }
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0].isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const auto typed = static_cast<wchar_t>(text[0].unicode());
        if (!HasMnemonic(typed)) {
            AskOwner(typed);
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

void PopupWidget::showEvent(QShowEvent* event) {
    QMenu::showEvent(event);
    // The exchange clears the request even when an item is already active, so a later showing does
    // not select again unless asked anew.
    if (!std::exchange(selectFirst_, false) || activeAction())
        return;
    // Down with nothing selected selects the first item as a key does: a
    // sub-menu item is only highlighted, and opens on Right or Return, so
    // that the keys stay in this menu until then.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QMenu::keyPressEvent(&down);
}

// A key no item's mnemonic matches: the owner may name an item (WM_MENUCHAR).
void PopupWidget::AskOwner(wchar_t key) {
    const WORD kind = static_cast<WORD>(MF_POPUP | (loop_->system ? MF_SYSMENU : 0));
    LRESULT answer = SendMessageW(loop_->owner, WM_MENUCHAR, MAKEWPARAM(key, kind), reinterpret_cast<LPARAM>(menu_));
    // The owner's handler may have closed the menu or destroyed the window, and then its answer no
    // longer applies.
    if (!isVisible() || !IsWindow(loop_->owner))
        return;
    // An answer with 2 in the low word names the third item; a position past the end names none,
    // and execute and select then do nothing.
    const QList<QAction*> items = actions();
    const int position = LOWORD(answer);
    QAction* named = position < items.size() ? items[position] : nullptr;
    switch (HIWORD(answer)) {
    case MNC_EXECUTE:
        if (named) {
            setActiveAction(named);
            // Goes through Qt's own handling of Return, so the named item is chosen just as if the
            // key had been pressed on it.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QMenu::keyPressEvent(&enter);
        }
        break;
    case MNC_SELECT:
        if (named)
            setActiveAction(named);
        break;
    case MNC_CLOSE: CloseAll(); break;
    // MNC_IGNORE ends here too, so an owner that answers 0 gets the beep and the menu stays open.
    default: MessageBeep(0); break;
    }
}

void PopupWidget::MoveAlongBar(int direction) {
    // Recorded before the pop-ups hide, so that the outcome is complete by the time the closing
    // takes effect.
    loop_->outcome.barMove = direction;
    CloseAll();
}

// Hides this pop-up and then each one it was opened from, out to the first.
void PopupWidget::CloseAll() {
    for (PopupWidget* popup = this; popup; popup = popup->parentPopup_)
        popup->hide();
}

}  // namespace platform::user
