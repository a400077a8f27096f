// CVideoToolBox: the Video box (3004). It lists the active document's
// visible video signals, shows the frame of the chosen one at the red cursor
// "R" and follows the cursor whenever someone moves it; while Play is
// pressed, a 100-ms timer plays the video and moves the red cursor along.
// The playback itself is the player's, hosted by the video window.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "controls/CImageButton.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "toolboxes/CToolBox.h"
#include "toolboxes/video/CVideoStatic.h"

class COrvalenDoc;

class CVideoToolBox : public CToolBox, public IVideoToolBox {
public:
    // The control ids of the box's children.
    static constexpr UINT kLabelId = 3200;
    static constexpr UINT kComboId = 3201;
    static constexpr UINT kPlaceholderId = 3202;
    static constexpr UINT kVideoWindowId = 3203;
    static constexpr UINT kPlayButtonId = 3207;
    static constexpr UINT kSyncButtonId = 3309;
    static constexpr UINT_PTR kPlaybackTimer = 1;
    static constexpr UINT kPlaybackStepMs = 100;
    static constexpr std::int64_t kPlaybackStep = 100'000'000;  // ns

    CVideoToolBox();
    ~CVideoToolBox() override;

    // IVideoToolBox
    void SelectCurrentSignal(COrvalenDoc* document) override;
    void UpdateVideoList(bool noDocument) override;
    // Lists the active document's video signals: list updates pass a hidden box by.
    void UpdateOnShow() override;

    // "SyncSelection" in the box's own section, whatever the prefix.
    void LoadState(LPCTSTR prefix) override;
    void SaveState(LPCTSTR prefix) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The path of the video file of a number (from 1) in the signal's list,
    // made absolute against the document's path, and its first frame time
    // (seconds; NaN when not given or not usable). Empty without one.
    std::wstring GetVideoFilePath(int fileNumber, double& firstFrameTime);
    // The red cursor's time; without it the document's start time (when
    // falling back) or -1; -1 without a document.
    std::int64_t GetCursorTime(bool fallBackToStart) const;

    bool IsSynchronized() const { return m_sync; }
    CVideoPlayer* GetPlayer() const { return m_videoWindow.GetPlayer(); }
    doc::Signal* GetVideoSignal() const { return m_videoSignal; }
    COrvalenDoc* GetDocument() const { return m_document; }
    std::int64_t GetLastCursorTime() const { return m_lastCursorTime; }
    bool IsPlaying() const { return m_timerId != 0; }
    const std::wstring& GetOpenFile() const { return m_openFile; }
    const std::wstring& GetPendingFile() const { return m_pendingFile; }
    CComboBox& GetCombo() { return m_combo; }
    CButton& GetPlayButton() { return m_playButton; }
    CImageButton& GetSyncButton() { return m_syncButton; }
    CVideoStatic& GetVideoWindow() { return m_videoWindow; }
    CVideoStatic& GetPlaceholder() { return m_placeholder; }

protected:
    // The document the list shows: the active one.
    virtual COrvalenDoc* GetListedDocument();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnToggleSync();
    DECLARE_MESSAGE_MAP()

private:
    void LayoutControls();
    // The widest of the texts in the interface font; the label column's width.
    int TextWidth(std::initializer_list<UINT> texts);
    int LabelColumnWidth();
    void KeepTextsWhole();
    void SelectVideoSignal(bool force);
    void UpdatePlayButton(bool enable);
    void LoadVideoAtCursor(bool play);
    // Why no video shows at the red cursor (a gap: the sample covering it
    // is one); logged once, as the case begins.
    void LogWhyNoVideo(std::int64_t cursor, bool gap);
    void PlaybackStep();
    // The player's position in the file's frame times, seconds; none when it cannot tell.
    std::optional<double> PlayerSeconds(CVideoPlayer& player) const;
    void MoveRedCursor(std::int64_t cursor);
    // The Play button let go: the player pauses, the cursor and the picture agree.
    void StopPlayback(CVideoPlayer& player);
    LONGLONG FirstFrameOffset() const;
    void StopTimer();
    void StopVideo();

    CStatic m_label;
    CComboBox m_combo;
    CImageButton m_syncButton;
    CImageList m_images;
    CToolTipCtrl m_toolTip;
    CVideoStatic m_placeholder;
    CVideoStatic m_videoWindow{&m_placeholder};
    CButton m_playButton;
    std::wstring m_openFile;
    std::wstring m_pendingFile;
    COrvalenDoc* m_document = nullptr;
    doc::Signal* m_videoSignal = nullptr;
    bool m_created = false;
    bool m_sync = true;  // until the button exists
    std::int64_t m_lastCursorTime = -1;
    UINT_PTR m_timerId = 0;
    double m_firstFrameTime;  // seconds; NaN: not given
    std::uint16_t m_playerFile = 0;  // the number of the file the player was given last; 0: none
    bool m_listedWithoutDocument = true;  // the list was last built with no document to show
    // The case of no video the log told last, and of which signal; Shown while a frame shows.
    enum class NoVideo { Shown, NoDocument, NoSignal, NoCursor, NoSample, Gap };
    NoVideo m_noVideo = NoVideo::Shown;
    const doc::Signal* m_noVideoSignal = nullptr;
};
