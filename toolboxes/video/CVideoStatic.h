// CVideoStatic is one of the Video box's two picture windows. The video
// window hosts the video player, which draws the frames into it and reports
// its progress as the posted "VideoPlayerEvent"; the placeholder window shows
// where there is no picture (no file open), with a message when this system
// cannot play video at all. User-interface thread only.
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
    afx_msg LRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void PaintPlaceholder(CDC& dc);

    CVideoStatic* m_placeholder;
    CVideoPlayer* m_player = nullptr;  // owned: one reference
    bool m_comInitialized = false;     // this window's COM initialisation of its thread
};
