// CChoiceDropDownList is what the two drop-down lists of the choice
// properties share: a popup list box under (or above) a value cell that runs
// its own message loop while it holds the mouse capture, picks the entry under
// the cursor as the mouse moves, and reports to the owning grid. It never
// takes the activation, so the grid keeps the focus, and it deletes itself
// when its window is gone.
//
// A list opened from a grid tells it OCN_VALUECHANGED after a pick and
// OCN_STATECHANGED when it closes, in that order. A list attached to a window
// of another control (no owning grid) sends nothing and never closes that
// window itself.
#pragma once

#include "controls/CPropertyCtrl.h"

class CChoiceDropDownList : public CListBox {
public:
    // Shows the list for a value cell (screen coordinates) with the entry
    // whose item data is current selected (-1: none), captures the mouse and
    // returns when the user has picked an entry or clicked elsewhere. The list
    // deletes itself afterwards (at once when no window could be made, after
    // telling the grid OCN_STATECHANGED): the caller never touches it again.
    void TrackPopup(CPropertyCtrl* grid, CRect cellOnScreen, int current);

    // Stores the selected entry's item data into the property (when an entry
    // is selected) and tells the grid OCN_VALUECHANGED. The property may be
    // gone after this: the list reads it no more.
    void Commit();

protected:
    CChoiceDropDownList() = default;

    // Makes the list window for the cell and fills it; false when no window
    // could be made. Implementations start with ShowFor.
    virtual bool Show(CPropertyCtrl* grid, CRect cellOnScreen, int current) = 0;
    // Sets the property's selection to a picked entry's item data.
    virtual void StoreSelection(int itemData) = 0;
    // The property is no longer read (see Commit).
    virtual void ForgetProperty() = 0;

    // Remembers the owner and makes the popup list window, of height (entries
    // + border) under the cell, or above it when it would pass the bottom of
    // the work area of the cell's monitor.
    bool ShowFor(CPropertyCtrl* grid, const CRect& cellOnScreen, int height, DWORD listStyle);
    // Selects the entry whose item data is current (none when no entry has it)
    // and remembers where the cursor is.
    void SelectEntryWithData(int current);

    void PostNcDestroy() override;
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg void OnClose();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    // Handles one mouse message of the capture loop; false ends the loop.
    bool TrackMouse(const MSG& msg);
    void FollowCursor(POINT screen);

    CPropertyCtrl* m_grid = nullptr;  // the owner; null for a list attached to another control
    bool m_openedWithButtonDown = false;  // the opening press's release is still to come
    CPoint m_lastCursor;  // screen
};
