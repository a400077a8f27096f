// COrvalenVisWnd is the common base of the panes of a document view (graph
// and table). Over the double-buffered CVisWnd it adds the pane interface the
// view calls, the flag commands that act on one context flag, the commands of
// the Signal menu, selection of signal captions by mouse and keys, moving
// signals by drag and drop, and the drawing of signal captions.
//
// The context flag is a pointer into the document's flag list, which other
// windows may change while it is set: it is forgotten once it is no longer
// listed (checked on updates 0 and 9 and before each flag command), and a flag
// command without one does nothing.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/CInPlaceEditor.h"
#include "resources/resource.h"
#include "services/app/NameShortening.h"
#include "views/CVisWnd.h"

class CGdiPlusBitmap;
class CView;

namespace doc {
class Flag;
class FlagListEntry;
class Signal;
}  // namespace doc

class COrvalenVisWnd : public CVisWnd {
public:
    // Commands of the pane.
    enum Command : UINT {
        kCmdFlagDelete = ID_FLAG_DELETE,
        kCmdFlagColor = ID_FLAG_CHANGE_COLOR,
        kCmdFlagShowInList = ID_FLAG_SCROLL_TO,
        kCmdFlagHide = ID_FLAG_HIDE,
        kCmdFlagMeasure = ID_FLAG_MEASURE,
        kCmdFlagDescription = ID_FLAG_CHANGE_DESCRIPTION,
        kCmdGoToBegin = ID_BEGIN_OF_DOCUMENT,
        kCmdGoToEnd = ID_END_OF_DOCUMENT,
        kCmdProperties = ID_SIGNAL_PROPERTIES,
        kCmdSelectAll = ID_SELECT_ALL_SIGNALS,
        kCmdInvertSelection = ID_INVERT_SIGNAL_SELECTION,
        kCmdShiftRToB = ID_SHIFT_R_TO_B,
        kCmdShiftBToR = ID_SHIFT_B_TO_R,
        kCmdSelectSameType = ID_SELECT_SAME_DATA_TYPE,
        kCmdSelectSameSource = ID_SELECT_SAME_SOURCE,
        kCmdSelectSameSourceType = ID_SELECT_SAME_SOURCE_TYPE,
        kCmdSelectSameOffset = ID_SELECT_SAME_TIME_OFFSET,
        kCmdHideSignals = ID_HIDE_SIGNALS,
        kCmdFormatAutomatically = ID_FORMAT_AUTOMATICALLY,
        kCmdResetTimeOffset = ID_RESET_TIME_OFFSET,
        // Entries of the Signal menu that a caption's pop-up changes.
        kCmdStackFirst = ID_ARRANGE_IN_STACK,
        kCmdStackSecond = ID_ARRANGE_IN_STACK_ALIGNED,
        kCmdStackThird = ID_REMOVE_FROM_STACK,
        kCmdShowSignals = ID_SHOW_SIGNALS,
    };
    static constexpr UINT_PTR kDragTimer = 2;
    static constexpr UINT kDragTimerPeriod = 100;  // ms
    static constexpr int kDragThreshold = 10;      // pixels, as the table passes it

    // A tooltip of a shortened caption: its cell and the full texts.
    struct CaptionTip {
        CRect rect;
        std::vector<std::wstring> texts;
    };
    using CaptionTips = std::map<std::int64_t, CaptionTip>;

    // The view's document; the class-wide images and cursor are made by the
    // first pane.
    COrvalenVisWnd(CView* view, bool coInitialize, bool secondBuffer);
    ~COrvalenVisWnd() override;

    // --- Pane interface the view calls
    virtual CString GetCaption() = 0;
    virtual std::int64_t GetTimePosition() = 0;
    virtual void ScrollToTime(std::int64_t time) = 0;
    virtual void OnNewData(bool follow, std::int64_t dataEnd) = 0;
    virtual CString GetViewState() = 0;
    virtual void SetViewState(const std::vector<CString>& fields) = 0;
    virtual void GetMinMaxInfo(MINMAXINFO* info);
    // The document's index of the signal caption under a client point; -1 here.
    virtual int HitTestSignal(CPoint point);
    // Redraws the captions; with notify also the pane and the tool boxes.
    virtual void RefreshHeader(bool makeCurrentVisible, bool notify);
    virtual void GoToBeginOfDocument() = 0;
    virtual void GoToEndOfDocument() = 0;

    BOOL PreTranslateMessage(MSG* msg) override;
    // Forgets the context flag once it left the flag list (updates 0 and 9).
    void OnDocUpdate(CView* sender, LPARAM hint, CObject* data) override;

    bool IsActivePane();
    // Keeps the Properties box in step with this pane. 0: the pane goes away,
    // the box lets go of it; 1 or 2: while the pane's view is the active view
    // of the active document window, the box shows the document's selection
    // when it showed this pane already (1 only) or the pane has the focus.
    void UpdatePropertyToolBox(int mode);
    // Tells the other views and the tool boxes that the selection changed.
    void OnSignalsChanged(CView* sender);
    // The Signals box mirrors the document's selection and the Video box
    // selects its current signal, each when it is a window.
    static void MirrorSelectionInToolBoxes(COrvalenDoc* document);

    // The flag the flag commands act on (null: none).
    void SetContextFlag(doc::FlagListEntry* flag) { m_contextFlag = flag; }
    doc::FlagListEntry* GetContextFlag();

    // --- Selection and moving of signals by their captions
    void OnKeyDown(UINT key);
    void OnSignalMouseDown(UINT flags, CPoint point, bool rightButton);
    bool OnSignalMouseMove(CPoint point, int threshold);
    void OnSignalMouseUp();
    void CancelDrag();
    void ShowContextMenu(UINT flags, CPoint point, bool onHeader);
    // A copy of the Signal menu of the main frame's menu bar (the document's
    // menu; one further to the right while the document window is maximised),
    // or null without one.
    static std::unique_ptr<CMenu> CopySignalMenu();

    static void DrawCaptionBar(CDC* dc, CRect rect, const CString& text);
    static void DrawSignalCaption(CWnd* window, CDC* dc, CRect rect, const CString& primary,
                                  const vis::NameShortening& primaryRule, const CString& secondary,
                                  const vis::NameShortening& secondaryRule, bool selected, bool focusedCurrent,
                                  bool windowFocused, bool grey, std::int64_t timeOffset, bool linked,
                                  CaptionTips* tips, std::int64_t tipKey);

    CView* GetView() const { return m_view; }
    bool IsDragging() const { return m_dragging; }
    bool IsPressed() const { return m_pressed; }

protected:
    afx_msg void OnFlagShowInList();
    afx_msg void OnFlagColor();
    afx_msg void OnFlagDelete();
    afx_msg void OnFlagHide();
    afx_msg void OnFlagMeasure();
    afx_msg void OnFlagDescription();
    afx_msg void OnProperties();
    afx_msg void OnSelectAll();
    afx_msg void OnUpdateSelectAll(CCmdUI* ui);
    afx_msg void OnInvertSelection();
    afx_msg void OnSelectSame(UINT id);
    afx_msg void OnUpdateSelectSame(CCmdUI* ui);
    afx_msg void OnHideSignals();
    afx_msg void OnUpdateAnySelected(CCmdUI* ui);
    afx_msg void OnFormatAutomatically();
    afx_msg void OnUpdateFormatAutomatically(CCmdUI* ui);
    afx_msg void OnResetTimeOffset();
    afx_msg void OnUpdateResetTimeOffset(CCmdUI* ui);
    afx_msg void OnShiftCursors(UINT id);
    afx_msg void OnUpdateShiftCursors(CCmdUI* ui);
    afx_msg void OnGoToBegin();
    afx_msg void OnGoToEnd();
    DECLARE_MESSAGE_MAP()

    // Class-wide images: offset > 0 and < 0 in window text (set A) and in
    // highlight text (set B), and the linked-file mark.
    static CGdiPlusBitmap* s_offsetPositive[2];
    static CGdiPlusBitmap* s_offsetNegative[2];
    static CGdiPlusBitmap* s_linked;
    static HCURSOR s_dragCursor;

    bool m_pressed = false;
    bool m_ctrlAtPress = false;
    bool m_toggleTo = false;
    bool m_shiftAtPress = false;
    bool m_dragging = false;
    doc::Signal* m_firstSelected = nullptr;  // not owned
    doc::Signal* m_lastSelected = nullptr;   // not owned
    doc::Signal* m_linkButtonSignal = nullptr;
    CPoint m_pressPoint{0, 0};
    int m_dropIndex = 0;  // in visible signals; the subclass sets it while painting the drag
    CView* m_view;        // not owned
    doc::FlagListEntry* m_contextFlag = nullptr;  // in the document's flag list, not owned
    CInPlaceEditor m_editor;

private:
    // Implementation details follow.
    // The context flag when it is still listed; else it is forgotten (null).
    doc::FlagListEntry* ListedContextFlag();
    // Selects every visible signal from one index to another, both included.
    void SelectVisibleRange(int from, int to);
    void DropSelected();
    // Clears the Flag Description box when it shows an entry that a delete
    // of these flags frees: one of them, or a group they all leave.
    void ForgetDescribedFlags(const std::vector<doc::Flag*>& flags);
    static CFrameWnd* MainFrame();
    static void LoadClassResources();
    static void FreeClassResources();

    static int s_instances;
};
