// CFlagToolBox: the Flags box (3000). It lists the flags of the active
// document in a CFlagListCtrl under a row of buttons: Group and Ungroup, a
// filter switch with a menu of the kinds to list, and show-all and hide-all
// buttons with menus of the kinds to show or hide in the views. It turns the
// list's notifications into view updates, scrolling and the Measure box,
// hands the focused entry to the Flag Description box, and keeps its filter,
// sort order and column widths in the registry. User-interface thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "controls/CImageButton.h"
#include "document/FlagListEntry.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "toolboxes/CToolBox.h"
#include "toolboxes/flags/CFlagListCtrl.h"

class COrvalenDoc;
class COrvalenView;

class CFlagToolBox : public CToolBox, public IFlagToolBox {
public:
    static constexpr UINT kListId = 3100;
    static constexpr UINT kGroupButtonId = 3101;
    static constexpr UINT kUngroupButtonId = 3102;
    static constexpr UINT kFilterButtonId = 3103;
    static constexpr UINT kFilterMenuButtonId = 3104;
    static constexpr UINT kShowButtonId = 3105;
    static constexpr UINT kShowMenuButtonId = 3106;
    static constexpr UINT kHideButtonId = 3107;
    static constexpr UINT kHideMenuButtonId = 3108;
    static constexpr UINT_PTR kButtonTimer = 123;
    static constexpr UINT kButtonTimerInterval = 100;  // ms
    // What the kind menu that is open does.
    enum MenuMode { kHideKinds = 0, kShowKinds = 1, kFilterKinds = 2 };

    CFlagToolBox();
    ~CFlagToolBox() override;

    // IFlagToolBox.
    void UpdateList(bool clear) override;
    void UpdateDescriptionBox() override;
    void SelectFlag(doc::FlagListEntry* entry) override;
    void SetDescriptionEditor(IFlagDescriptionEditor* editor) override;

    // Tells the other boxes, then the active document's views: hint 0 when
    // the number of chain dimensionings changed, else 9.
    void NotifyFlagsChanged(bool chainsChanged);
    // Enables the buttons from the list; at most once per tick of the system
    // clock: a second call within one tick defers to the button timer and
    // answers false.
    bool UpdateButtons();

    // The base's values, then the filter, the sort order and the column widths.
    void LoadState(LPCTSTR prefix) override;
    void SaveState(LPCTSTR prefix) override;
    // Mouse moves over a disabled button reach the tooltips as the button's.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Its buttons side by side, and the list's columns up to Color beside a
    // vertical scroll bar.
    CSize ContentSize(UINT dockBarId) const override;

    CFlagListCtrl& GetList() { return m_list; }
    CImageButton& GetButton(UINT id) { return m_buttons[id - kGroupButtonId]; }
    CToolTipCtrl& GetToolTips() { return m_toolTips; }
    std::uint8_t GetFilterBits() const { return m_filterBits; }
    bool IsFilterOn() const;

protected:
    // The document of the active document window and its active view; null
    // without an active document window.
    virtual COrvalenDoc* GetActiveDocument() const;
    virtual COrvalenView* GetActiveView() const;
    // The system's tick count (ms).
    virtual DWORD TickCount() const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kButtonCount = 8;

    // The button row in the interface font: its height, and the widths of
    // the Group and Ungroup captions.
    struct ButtonRow {
        int height = 0;
        int group = 0;
        int ungroup = 0;
        // The room around each of the Group and Ungroup captions: 40, less
        // in a box too narrow for the whole row (FitInto).
        int padding = 40;
        // Where the Group button starts, and the Ungroup button's right end.
        int GroupLeft() const { return height + height / 2 + 3; }
        int UngroupLeft() const { return GroupLeft() + group + padding + 4; }
        int UngroupRight() const { return UngroupLeft() + ungroup + padding; }
        // How far from the right edge the four buttons at the right begin.
        int RightButtons() const { return 3 * height + 6; }
        // In a box narrower than the row needs, Group and Ungroup give up
        // room around their captions, down to 8 each, before the buttons at
        // the right would cover Ungroup.
        void FitInto(int width) {
            const int spare = width - RightButtons() - (GroupLeft() + group + 4 + ungroup);
            padding = std::clamp(spare / 2, 8, 40);
        }
    };
    ButtonRow MeasureButtonRow() const;

    bool MakeImageLists();
    bool MakeButtons();
    // Opens the second pop-up of the flag list's menu under a button; with
    // the filter's check marks in filter mode.
    void ShowKindMenu(UINT buttonId, MenuMode mode);
    void OnKindCommand(UINT command);
    // Shows or hides every flag of a kind (cursors: kind 1 and a cursor).
    void ShowEntriesOfKind(doc::FlagKind kind, bool cursors, bool show);
    void ShowAll(bool show);
    void OnGotoFlag();

    CFlagListCtrl m_list;
    CImageList m_buttonImages;    // 6 of 16 x 16: group, ungroup, show, hide, arrow, filter
    CImageList m_disabledImages;  // the same, in the disabled look
    CImageList m_kindIcons;       // the flag list's icons, 20 x 32
    CImageButton m_buttons[kButtonCount];  // 3101 .. 3108
    CToolTipCtrl m_toolTips;
    UINT_PTR m_buttonTimer = 0;
    MenuMode m_menuMode = kHideKinds;
    std::uint8_t m_filterBits = 255;
    // The tick of the last button update; the update runs once per tick.
    std::optional<DWORD> m_buttonTick;
};
