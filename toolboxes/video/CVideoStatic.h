// CVideoStatic is one of the Video box's two picture windows. The video
// window hosts the video player, which draws the frames into it and reports
// its progress as the posted "VideoPlayerEvent"; the placeholder window shows
// where there is no picture of the open file (none open, or none of it drawn
// yet: the video window keeps whatever was drawn into it last), with a
// message when this system cannot play video at all, and while the player
// has been looking for a frame for long. User-interface thread only.
#pragma once

#include "platform/afxwin/afxwin.h"
#include "toolboxes/video/CVideoPlayer.h"

class CVideoStatic : public CStatic {
public:
    // The player maker the video window uses instead of the program's
    // choice (tests); null puts the choice back. Returns the previous one.
    using PlayerMaker = CVideoPlayer* (*)(HWND window);

    // placeholder: the window shown instead of this one while no file is
    // open; null makes this window the placeholder itself (no player).
    explicit CVideoStatic(CVideoStatic* placeholder = nullptr) : m_placeholder(placeholder) {}
    ~CVideoStatic() override;

    CVideoPlayer* GetPlayer() const { return m_player; }
    // Whether the placeholder tells that the player is looking for a frame.
    bool TellsSearch() const { return m_searchTold; }

    // How long the player may look for a frame (open a file or seek) before
    // the placeholder takes the old picture's place and says so.
    static constexpr UINT kSearchSignMs = 400;
    static constexpr UINT_PTR kSearchTimer = 1;

    static PlayerMaker SetPlayerMaker(PlayerMaker maker);
    // The program's player: the media-engine player from Windows 10 on or
    // with "ForceVideoToolboxPlayerVersion" 10, else (or with 7) the
    // media-session player; null when none can be made.
    static CVideoPlayer* MakeProgramPlayer(HWND window);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void PaintPlaceholder(CDC& dc);
    // The placeholder's message beside the system's own (none: empty).
    void SetMessage(const CString& message);
    // Whether the player opens a file or seeks.
    bool PlayerSearches() const;
    // Starts the wait for the search's sign, or ends the sign with the search.
    void FollowSearch();

    CVideoStatic* m_placeholder;
    CVideoPlayer* m_player = nullptr;  // owned: one reference
    bool m_comInitialized = false;     // this window's COM initialisation of its thread
    UINT_PTR m_searchTimer = 0;        // running while the player searches, before the sign
    bool m_searchTold = false;         // the placeholder tells of the search
    CString m_message;                 // the placeholder's
};
