/*
 * Gives the video window its player, its painting and the sign of a long search. A window that was
 * given a placeholder makes a player when it is created and shuts it down when it is destroyed;
 * one without paints the placeholder picture itself. Paints and player events both run
 * FollowSearch, which starts a single wait when the player opens a file or seeks. If the search
 * outlasts the wait, the next paint shows the placeholder with the search text; once the search
 * ends, another paint brings the frame back.
 */
#include "toolboxes/video/CVideoStatic.h"

#include <utility>

#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/shell/objbase.h"
#include "platform/win32/versionhelpers.h"
#include "resources/resource.h"
#include "toolboxes/video/CVideoPlayer10.h"
#include "toolboxes/video/CVideoPlayer7.h"

namespace {

// The message map keeps the address of this variable, not its value, because a registered message
// has no number at compile time.
const UINT g_playerEvent = GetVideoPlayerEventMessage();

CVideoStatic::PlayerMaker g_playerMaker = nullptr;

constexpr int kTextMargin = 8;  // pixels around the placeholder's message

}  // namespace

BEGIN_MESSAGE_MAP(CVideoStatic, CStatic)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_REGISTERED_MESSAGE(g_playerEvent, OnPlayerEvent)
END_MESSAGE_MAP()

CVideoStatic::~CVideoStatic() {
    // OnDestroy clears the pointer, so this releases only a player it did not get to.
    if (m_player != nullptr)
        m_player->Release();
}

CVideoStatic::PlayerMaker CVideoStatic::SetPlayerMaker(PlayerMaker maker) {
    const PlayerMaker previous = g_playerMaker;
    g_playerMaker = maker;
    return previous;
}

CVideoPlayer* CVideoStatic::MakeProgramPlayer(HWND window) {
    CWinApp* application = AfxGetApp();
    const int version =
        application != nullptr
            ? static_cast<int>(application->GetProfileInt(L"Settings", L"ForceVideoToolboxPlayerVersion", 0))
            : 0;
    // 7 wins over the Windows version. A value other than 7 and 10 changes nothing: 8 gives
    // CVideoPlayer10 on Windows 10 and CVideoPlayer7 below it. If the chosen player cannot be
    // made, the other is not tried.
    if ((IsWindowsVersionOrGreater(10, 0, 0) || version == 10) && version != 7) {
        CVideoPlayer10* player = nullptr;
        return SUCCEEDED(CVideoPlayer10::CreateInstance(window, window, &player)) ? player : nullptr;
    }
    CVideoPlayer7* player = nullptr;
    return SUCCEEDED(CVideoPlayer7::CreateInstance(window, window, &player)) ? player : nullptr;
}

int CVideoStatic::OnCreate(LPCREATESTRUCT createStruct) {
    if (CStatic::OnCreate(createStruct) == -1)
        return -1;
    if (m_placeholder != nullptr && GraphEx_IsMediaFoundationUsable()) {
        // The players' media objects are COM objects of this thread, which
        // may not have initialised COM yet (the window comes with the main
        // frame); the window keeps its own initialisation while it lives.
        m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        // No player is no error: the window is still created, and the other methods test the
        // pointer.
        m_player = g_playerMaker != nullptr ? g_playerMaker(m_hWnd) : MakeProgramPlayer(m_hWnd);
    }
    return 0;
}

void CVideoStatic::OnDestroy() {
    if (m_player != nullptr) {
        // Release gives back only this window's reference, so the player is shut down explicitly
        // first. COM is given up after that, as the player's objects need it.
        m_player->Shutdown();
        m_player->Release();
        m_player = nullptr;
    }
    // Balances only a CoInitializeEx that succeeded, S_FALSE included; a failed one must not be
    // balanced.
    if (m_comInitialized) {
        CoUninitialize();
        m_comInitialized = false;
    }
    CStatic::OnDestroy();
}

void CVideoStatic::OnPaint() {
    // Needed even when the player draws the frame: it validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (m_placeholder == nullptr) {
        PaintPlaceholder(dc);
        return;
    }
    // The player draws the frame itself. The placeholder shows until it drew
    // one of the open file, and while it tells of a long search: never a
    // picture of another file or another time in the meantime.
    const bool framed = m_player != nullptr && m_player->IsOpen() && m_player->Repaint() == S_OK;
    // Runs before the placeholder is set up, because it may end the sign that the lines below
    // read.
    FollowSearch();
    if (m_placeholder->GetSafeHwnd() != nullptr) {
        m_placeholder->SetMessage(m_searchTold ? LoadText(IDS_VIDEO_SEARCHING) : CString());
        m_placeholder->ShowWindow(framed && !m_searchTold ? SW_HIDE : SW_SHOWNA);
    }
}

bool CVideoStatic::PlayerSearches() const {
    if (m_player == nullptr || !m_player->IsOpen())
        return false;
    const int state = m_player->GetState();
    return state == VIDEO_PLAYER_OPENING || state == VIDEO_PLAYER_SEEKING;
}

// Repeated calls in one search do not restart the wait: events at 100 ms and 300 ms still leave
// the sign due about 400 ms after the first call.
void CVideoStatic::FollowSearch() {
    if (PlayerSearches()) {
        if (m_searchTimer == 0 && !m_searchTold)
            m_searchTimer = SetTimer(kSearchTimer, kSearchSignMs, nullptr);
        return;
    }
    if (m_searchTimer != 0)
        KillTimer(m_searchTimer);
    m_searchTimer = 0;
    if (std::exchange(m_searchTold, false))
        Invalidate();  // the frame found takes the sign's place
}

void CVideoStatic::OnTimer(UINT_PTR id) {
    if (id != kSearchTimer) {
        CStatic::OnTimer(id);
        return;
    }
    // A window timer repeats until it is killed; this one is wanted once.
    KillTimer(m_searchTimer);
    m_searchTimer = 0;
    if (PlayerSearches()) {
        m_searchTold = true;
        Invalidate();
    }
}

void CVideoStatic::SetMessage(const CString& message) {
    // Each paint of the video window sets the message again; without this test the placeholder
    // would be redrawn each time.
    if (message == m_message)
        return;
    m_message = message;
    Invalidate();
}

void CVideoStatic::PaintPlaceholder(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNSHADOW));
    const CString text =
        GraphEx_IsMediaFoundationUsable()
            ? m_message
            : LoadText(IsWindowsVersionOrGreater(6, 1, 0) ? IDS_VIDEO_NO_PLAYBACK : IDS_VIDEO_NEEDS_WINDOWS_7);
    if (text.IsEmpty())
        return;
    CFont* previous = dc.SelectObject(GraphEx_GetUIFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_3DDKSHADOW));
    CRect frame = client;
    frame.DeflateRect(kTextMargin, kTextMargin);
    // DT_CALCRECT draws nothing and fits the rectangle to the wrapped text, which is then centred.
    // In a client 200 wide the frame runs from 8 to 192; a text 100 wide moves right by 42 and
    // starts at 50.
    CRect measured = frame;
    dc.DrawText(text, &measured, DT_CALCRECT | DT_WORDBREAK);
    measured.OffsetRect(frame.left + (frame.Width() - measured.Width()) / 2 - measured.left,
                        frame.top + (frame.Height() - measured.Height()) / 2 - measured.top);
    dc.DrawText(text, &measured, DT_WORDBREAK);
    dc.SelectObject(previous);
}

void CVideoStatic::OnSize(UINT type, int cx, int cy) {
    CStatic::OnSize(type, cx, cy);
    if (m_player != nullptr)
        m_player->Resize(cx, cy);
    Invalidate(TRUE);
}

// Claims the background as erased, so that it does not flash up before the picture is drawn.
BOOL CVideoStatic::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CVideoStatic::OnPlayerEvent(WPARAM wParam, LPARAM lParam) {
    // The player goes first, so that FollowSearch sees the state the event led to.
    if (m_player != nullptr)
        m_player->OnPlayerEvent(wParam, lParam);
    FollowSearch();
    return 0;
}
