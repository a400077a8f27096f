// A pop-up menu as a person meets it: a Qt menu made from the menu data,
// with the items' bitmaps, check-mark bitmaps and owner-drawn items, and the
// keys a Windows pop-up answers (Left and Right along the menu bar, the
// owner asked about keys no item's mnemonic matches).
#pragma once

#include "platform/user/handles.h"
#include "platform/user/popupmenu.h"

#include <QMenu>

#include <memory>
#include <vector>

class QKeyEvent;

namespace platform::user {

// How a shown pop-up ended.
struct PopupOutcome {
    UINT command = 0;  // the command chosen, 0 for none
    int barMove = 0;   // -1 or +1: on to the previous or next pop-up of the menu bar
};

// What every pop-up of one menu loop shares.
struct PopupLoop {
    HWND owner = nullptr;
    bool notify = true;       // WM_INITMENUPOPUP, WM_MENUSELECT, ... to the owner
    bool system = false;      // a system menu
    bool fromMenuBar = false;
    PopupOutcome outcome;
};

class PopupWidget : public QMenu {
public:
    // A pop-up for `menu`; a sub-menu names the pop-up it opens from.
    PopupWidget(HMENU menu, std::shared_ptr<PopupLoop> loop, PopupWidget* parentPopup = nullptr);
    ~PopupWidget() override;

    // Makes the items anew from the menu data (sub-menus fill as they open,
    // after the owner brought them up to date).
    void Fill();
    HMENU Menu() const { return menu_; }
    const std::shared_ptr<PopupLoop>& Loop() const { return loop_; }
    // Its next showing selects the first item that can be (a menu opened
    // from the keyboard), as Qt selects it in a sub-menu opened by a key; a
    // sub-menu there stays closed until Right or Return opens it.
    void SelectFirstItemOnShow() { selectFirst_ = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool HasMnemonic(wchar_t key) const;
    void AskOwner(wchar_t key);
    void MoveAlongBar(int direction);
    void CloseAll();

    HMENU menu_;
    std::shared_ptr<PopupLoop> loop_;
    PopupWidget* parentPopup_;
    std::vector<PopupWidget*> subMenus_;
    bool selectFirst_ = false;
};

}  // namespace platform::user
