/*
 * Keeps the list of video signals, the picture and the document's red cursor in step. At rest the
 * cursor leads: LoadVideoAtCursor finds the signal's sample there, opens its file if needed and
 * seeks to its frame. During playback a timer runs PlaybackStep, which moves the cursor after the
 * player's position, or by a fixed step where no file plays; StopPlayback then brings cursor and
 * picture together again. m_pendingFile and m_openFile tell which file was asked for and which is
 * open. m_lastCursorTime holds the cursor as the box last knew it, so that a list update reloads
 * the frame only after a move from elsewhere.
 */
#include "toolboxes/video/CVideoToolBox.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "datatypes/CVideoGraph.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagList.h"
#include "document/Signal.h"
#include "foundation/ImageKeyColor.h"
#include "foundation/Log.h"
#include "foundation/StringTable.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "foundation/gui/TextWidths.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"
#include "toolboxes/video/VideoSamples.h"
#include "views/COrvalenView.h"

// Only the sync button is routed here; the list and the play button are handled in OnCommand.
BEGIN_MESSAGE_MAP(CVideoToolBox, CToolBox)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_BN_CLICKED(kSyncButtonId, OnToggleSync)
END_MESSAGE_MAP()

namespace {

constexpr int kImageSize = 16;
constexpr int kComboDropHeight = 200;
constexpr wchar_t kSyncEntry[] = L"SyncSelection";

// The section is named after the box's control id: id 5 gives "ControlBarState-Toolbox5".
// LoadState and SaveState must use the same name to find the entry again.
CString StateSection(UINT id) {
    CString section;
    section.Format(L"ControlBarState-Toolbox%d", static_cast<int>(id));
    return section;
}

}  // namespace

// NAN means that no first frame time is known; positions are then passed to the player as absolute
// ones.
CVideoToolBox::CVideoToolBox() : m_firstFrameTime(NAN) {
    m_minHorzSize = CSize(180, 160);
    m_minVertSize = CSize(180, 140);
    m_minFloatSize = CSize(180, 140);
}

CVideoToolBox::~CVideoToolBox() = default;

COrvalenDoc* CVideoToolBox::GetListedDocument() { return GetActiveOrvalenDoc(); }

// --- Creation and layout ------------------------------------------------------------------

int CVideoToolBox::OnCreate(LPCREATESTRUCT createStruct) {
    if (CToolBox::OnCreate(createStruct) == -1)
        return -1;
    SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
    CBitmap bitmap;
    // A bitmap that cannot be loaded only leaves the button without its picture; creation goes on.
    if (m_images.Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 1, 0) && bitmap.LoadBitmap(IDB_VIDEO_SYNC))
        m_images.Add(&bitmap, kImageKeyColor);

    // The controls start with no size and get their places from LayoutControls. The list's height
    // here is the one with the list dropped down; its closed height follows from the font.
    const CRect none(0, 0, 0, 0);
    const bool made =
        m_label.Create(LoadText(IDS_VIDEO_SIGNAL_LABEL), WS_CHILD | WS_CLIPSIBLINGS, none, this, kLabelId) &&
        m_combo.Create(WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 0, kComboDropHeight), this, kComboId) &&
        m_syncButton.Create(L"", WS_CHILD | WS_VISIBLE | BS_FLAT, none, this, kSyncButtonId) &&
        m_placeholder.Create(L"", WS_CHILD | SS_GRAYRECT, none, this, kPlaceholderId) &&
        m_videoWindow.Create(L"", WS_CHILD | SS_GRAYRECT, none, this, kVideoWindowId) &&
        m_playButton.Create(LoadText(IDS_VIDEO_PLAY), WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_FLAT,
                            none, this, kPlayButtonId);
    if (!made)
        return -1;

    // The fonts are set before the layout, which measures the list's height.
    const auto font = reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->GetSafeHandle());
    for (CWnd* control : {static_cast<CWnd*>(&m_label), static_cast<CWnd*>(&m_combo),
                          static_cast<CWnd*>(&m_syncButton), static_cast<CWnd*>(&m_playButton)})
        control->SendMessage(WM_SETFONT, font, FALSE);
    m_syncButton.SetImage(&m_images, 0, nullptr);
    m_syncButton.SetChecked(m_sync);
    // LayoutControls and UpdateVideoList return at once until this is set, so that a WM_SIZE
    // during creation does not reach controls that do not exist yet. It must therefore come before
    // the calls below.
    m_created = true;
    KeepTextsWhole();
    UpdatePlayButton(false);
    LayoutControls();
    // The list starts as if no document were open: it shows the "no video signals" entry until an
    // update with false fills it.
    UpdateVideoList(true);
    for (CWnd* control : {static_cast<CWnd*>(&m_label), static_cast<CWnd*>(&m_combo),
                          static_cast<CWnd*>(&m_videoWindow), static_cast<CWnd*>(&m_playButton)})
        control->ShowWindow(SW_SHOWNA);
    if (m_toolTip.Create(this)) {
        m_toolTip.AddTool(&m_syncButton, IDS_VIDEO_SYNC_TIP);
        m_toolTip.Activate(TRUE);
    }
    return 0;
}

void CVideoToolBox::OnSize(UINT type, int cx, int cy) {
    CToolBox::OnSize(type, cx, cy);
    LayoutControls();
}

// The widest of the texts in the interface font.
int CVideoToolBox::TextWidth(std::initializer_list<UINT> texts) {
    std::vector<CString> loaded;
    for (UINT text : texts)
        loaded.push_back(LoadText(text));
    CClientDC dc(this);
    return WidestTextWidth(dc, GraphEx_GetUIFont(), loaded);
}

// A third wider than the wider of the two labels: 90 pixels of text give a column of 120.
int CVideoToolBox::LabelColumnWidth() { return 4 * TextWidth({IDS_VIDEO_SIGNAL_LABEL, IDS_VIDEO_MODE_LABEL}) / 3; }

// The built-in minimum widths suit a smaller interface font: the box is at
// least as wide as its label, the list's "no video signals" and the two
// buttons beside it need in the font in use (the layout below), with its
// frame and sizing edges around them.
void CVideoToolBox::KeepTextsWhole() {
    CRect comboRect;
    m_combo.GetWindowRect(&comboRect);
    const int c = comboRect.Height();
    constexpr int kComboTextMargins = 8;  // the list's edges and its text's inset
    // Turns the arithmetic of LayoutControls round. With a list 24 high, a label column of 80 and
    // a text of 120, the client needs 80 + 120 + 8 + 48 + 6 = 262 pixels. The layout then gives
    // the list 262 - 24 - 80 - 6 = 152, which is the text, its margins and an arrow button of 24.
    const int client = LabelColumnWidth() + TextWidth({IDS_VIDEO_NO_SIGNALS}) + kComboTextMargins + 2 * c + 6;
    const int needed = WindowSizeFor(CSize(client, 0), AFX_IDW_DOCKBAR_BOTTOM).cx;
    // The minimum widths are only ever raised, so a larger built-in one stays.
    for (CSize* minimum : {&m_minHorzSize, &m_minVertSize, &m_minFloatSize})
        minimum->cx = std::max(minimum->cx, static_cast<LONG>(needed));
}

// Places everything from the text height t and the list height c. With t = 16 and c = 24 the label
// runs from 8 to 24 and the list from 4 to 28, both centred on 16. The pictures then start at 34
// and end at h - 36, six pixels above the play button, which runs from h - 30 to h - 2. A change
// here has to be followed in KeepTextsWhole.
void CVideoToolBox::LayoutControls() {
    if (!m_created)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int t = metrics.tmHeight;
    CRect comboRect;
    m_combo.GetWindowRect(&comboRect);
    const int c = comboRect.Height();
    const int g = LabelColumnWidth();
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_label.SetWindowPos(nullptr, 2, 8, g, t, kFlags);
    const int m = 8 - (c - t) / 2;
    m_combo.SetWindowPos(nullptr, g + 2, m, w - c - g - 6, c, kFlags);
    m_syncButton.SetWindowPos(nullptr, w - c - 2, m, c, c, kFlags);
    const int top = m + c + 6;
    // Both pictures get the same rectangle, as one is shown in place of the other.
    for (CVideoStatic* picture : {&m_placeholder, &m_videoWindow})
        picture->SetWindowPos(nullptr, 2, top, w - 4, h - t - 20 - top, kFlags);
    m_playButton.SetWindowPos(nullptr, 2, h - t - 14, w - 4, t + 12, kFlags);
}

// --- The list and the selection ----------------------------------------------------------

void CVideoToolBox::UpdateOnShow() { UpdateVideoList(false); }

// Rebuilds the list from the active document and selects again. The old m_videoSignal may no
// longer belong to a living signal, so it is only compared, never followed, until
// SelectVideoSignal has replaced it.
void CVideoToolBox::UpdateVideoList(bool noDocument) {
    if (!m_created)
        return;
    m_combo.ResetContent();
    m_document = GetListedDocument();
    m_listedWithoutDocument = noDocument || m_document == nullptr;
    if (!noDocument && m_document != nullptr) {
        for (doc::Signal* signal : m_document->GetSignals()) {
            if (!signal->IsVideo() || !signal->IsVisible())
                continue;
            // The list is made without CBS_SORT: the signals keep the document's order, and an
            // index stays valid while more are added.
            const int item = m_combo.AddString(signal->GetSymbol().c_str());
            m_combo.SetItemDataPtr(item, signal);
            if (signal == m_document->GetActiveVideoSignal())
                m_combo.SetCurSel(item);
        }
    }
    if (m_combo.GetCount() > 0) {
        m_combo.EnableWindow(TRUE);
        // The document's active video signal is hidden, missing or not set: the first one listed
        // is taken.
        if (m_combo.GetCurSel() < 0)
            m_combo.SetCurSel(0);
    } else {
        const int item = m_combo.AddString(LoadText(IDS_VIDEO_NO_SIGNALS));
        // The null pointer makes SelectVideoSignal read this entry as no signal.
        m_combo.SetItemDataPtr(item, nullptr);
        m_combo.SetCurSel(item);
        m_combo.EnableWindow(FALSE);
    }
    // MoveRedCursor records the box's own moves, so a difference here means that the cursor was
    // moved elsewhere and its frame has to be loaded even though the signal is the same. During
    // playback the two agree, and a list update does not interrupt it.
    const std::int64_t cursor = GetCursorTime(false);
    const bool moved = cursor != m_lastCursorTime;
    m_lastCursorTime = cursor;
    SelectVideoSignal(m_created && moved);
}

// Takes over the list's selection. An unchanged signal without force leaves player and playback
// alone. Otherwise playback ends first (button up, timer off, player paused), and then the frame
// at the cursor is loaded as a still picture.
void CVideoToolBox::SelectVideoSignal(bool force) {
    const int item = m_combo.GetCurSel();
    auto* signal = item >= 0 ? static_cast<doc::Signal*>(m_combo.GetItemDataPtr(item)) : nullptr;
    if (signal != m_videoSignal || force) {
        m_videoSignal = signal;
        if (m_document != nullptr)
            m_document->SetActiveVideoSignal(signal);
        m_playButton.SetCheck(BST_UNCHECKED);
        StopTimer();
        if (CVideoPlayer* player = GetPlayer())
            player->Pause();
        LoadVideoAtCursor(false);
    }
    UpdatePlayButton(m_created && m_videoSignal != nullptr);
}

// Follows the document's current signal while sync is on. A current signal that is not in the
// list, such as one that is no video signal, leaves the selection as it is.
void CVideoToolBox::SelectCurrentSignal(COrvalenDoc* document) {
    if (document == nullptr || document != m_document || !m_sync)
        return;
    doc::Signal* current = document->GetCurrentSignal();
    for (int item = 0; current != nullptr && item < m_combo.GetCount(); ++item) {
        if (m_combo.GetItemDataPtr(item) == current) {
            m_combo.SetCurSel(item);
            SelectVideoSignal(false);
            return;
        }
    }
}

// The button's check is the box's playing state, and the caption is taken from it. Callers that
// end playback must therefore clear the check before they call this.
void CVideoToolBox::UpdatePlayButton(bool enable) {
    if (!GraphEx_IsMediaFoundationUsable() || !enable) {
        m_playButton.SetCheck(BST_UNCHECKED);
        m_playButton.EnableWindow(FALSE);
    } else {
        m_playButton.EnableWindow(TRUE);
    }
    m_playButton.SetWindowText(LoadText(m_playButton.GetCheck() == BST_CHECKED ? IDS_VIDEO_STOP : IDS_VIDEO_PLAY));
}

// --- Files and frames --------------------------------------------------------------------

std::wstring CVideoToolBox::GetVideoFilePath(int fileNumber, double& firstFrameTime) {
    // Set first, so that each early return below leaves "not known" behind. An empty path means
    // that no file was found.
    firstFrameTime = NAN;
    if (m_videoSignal == nullptr || fileNumber < 1)
        return {};
    std::unique_ptr<DM::XmlString> metaData(m_videoSignal->ReadMetaData());
    if (!metaData)
        return {};
    const std::wstring tracePath = m_document != nullptr ? m_document->GetPathNameCopy() : std::wstring();
    CString path;
    double first = NAN;
    if (!CVideoGraph::GetVideoFile(path, first, tracePath.c_str(), metaData.get(), fileNumber))
        return {};
    // A first frame time no player position can count in is no offset either.
    if (SecondsToHundredNs(first))
        firstFrameTime = first;
    return path.GetString();
}

// A time that does not convert gives 0. Callers pass beside it whether a first frame time is known
// at all, so this 0 is not taken for a known one.
LONGLONG CVideoToolBox::FirstFrameOffset() const {
    return SecondsToHundredNs(m_firstFrameTime).value_or(0);
}

// Brings the picture to the red cursor. Without a cursor, signal or sample there, or in a gap, the
// player is stopped instead. play counts only when this call opens a file; a file already open is
// just sought in.
void CVideoToolBox::LoadVideoAtCursor(bool play) {
    CVideoPlayer* player = GetPlayer();
    if (player == nullptr)
        return;
    // A file asked for in an earlier call counts as open once the player says so.
    if (!m_pendingFile.empty() && player->IsOpen()) {
        m_openFile = m_pendingFile;
        m_pendingFile.clear();
    }
    const std::int64_t cursor = GetCursorTime(false);
    std::optional<video_samples::VideoSample> sample;
    if (m_videoSignal != nullptr && cursor != -1)
        sample = video_samples::SampleAt(m_videoSignal, cursor);
    if (sample && !sample->gap) {
        m_playerFile = sample->file;
        m_firstFrameTime = NAN;
        const std::wstring path = GetVideoFilePath(sample->file, m_firstFrameTime);
        // Until an opening is complete m_openFile is empty, so the path alone would ask for the
        // same file again at each playback step; the state test prevents that.
        if (path != m_openFile && player->GetState() != VIDEO_PLAYER_OPENING) {
            player->OpenFile(path.c_str());
            m_pendingFile = path;
            m_openFile.clear();
            if (play)
                player->Play();
        }
        // A sample that is no gap converts.
        const std::int64_t position = SecondsToHundredNs(sample->frameTime).value_or(0);
        LogMessage(CAT_VIDEO, L"The red cursor at %lld ns: the frame of %.4f s in file %d", static_cast<long long>(cursor),
                   sample->frameTime, static_cast<int>(sample->file));
        // The position is relative only when a first frame time is known. PlayerSeconds reads the
        // position with the same two arguments, so both directions count from the same start.
        player->Seek(position, !std::isnan(m_firstFrameTime), FirstFrameOffset());
        // Lets LogWhyNoVideo report the next missing picture again, even if the reason is the same
        // as before.
        m_noVideo = NoVideo::Shown;
    } else {
        LogWhyNoVideo(cursor, sample.has_value());
        player->Stop();
        // With the names cleared, the next sample opens its file anew, even when it is the file
        // just closed.
        m_playerFile = 0;
        m_openFile.clear();
        m_pendingFile.clear();
    }
    // The video window's paint decides whether the frame or the placeholder shows.
    m_videoWindow.Invalidate();
}

// Each playback step past a video's end and each list update asks again:
// the log tells a case once, when it begins or the signal changes.
void CVideoToolBox::LogWhyNoVideo(std::int64_t cursor, bool gap) {
    // The reasons are tested from the outside in: document, signal, cursor, gap. What passes them
    // all is a missing sample. The cases for a missing sample and a gap are thus reached only with
    // a signal, whose name they log.
    NoVideo reason = NoVideo::NoSample;
    if (m_document == nullptr || m_listedWithoutDocument)
        reason = NoVideo::NoDocument;
    else if (m_videoSignal == nullptr)
        reason = NoVideo::NoSignal;
    else if (cursor == -1)
        reason = NoVideo::NoCursor;
    else if (gap)
        reason = NoVideo::Gap;
    if (reason == m_noVideo && m_videoSignal == m_noVideoSignal)
        return;
    m_noVideo = reason;
    m_noVideoSignal = m_videoSignal;
    const long long at = static_cast<long long>(cursor);
    switch (reason) {
        case NoVideo::NoDocument:
            LogMessage(CAT_VIDEO, L"No document is active: the player closes its file");
            break;
        case NoVideo::NoSignal:
            LogMessage(CAT_VIDEO, L"The active document shows no video signal: the player closes its file");
            break;
        case NoVideo::NoCursor:
            LogMessage(CAT_VIDEO, L"The document has no red cursor: the player closes its file");
            break;
        case NoVideo::NoSample:
            LogMessage(CAT_VIDEO, L"No sample of the video signal \"%s\" at the red cursor (%lld ns): the player closes its file",
                       m_videoSignal->GetSymbol().c_str(), at);
            break;
        case NoVideo::Gap:
            LogMessage(CAT_VIDEO, L"A gap of the video signal \"%s\" at the red cursor (%lld ns): the player closes its file",
                       m_videoSignal->GetSymbol().c_str(), at);
            break;
        case NoVideo::Shown:
            break;
    }
}

// Answers -1 when there is no document, or no red cursor and no fallback. Playback asks for the
// fallback so that it can begin at the document's start.
std::int64_t CVideoToolBox::GetCursorTime(bool fallBackToStart) const {
    if (m_document == nullptr)
        return -1;
    if (const doc::Flag* cursor = m_document->GetFlagList().GetCursor(doc::Cursor::Red))
        return cursor->GetTime();
    return fallBackToStart ? m_document->GetStartTime() : -1;
}

// --- Playback ----------------------------------------------------------------------------

void CVideoToolBox::OnTimer(UINT_PTR id) {
    if (id != kPlaybackTimer) {
        CToolBox::OnTimer(id);
        return;
    }
    PlaybackStep();
}

// One timer tick. While a file plays the cursor follows the player; otherwise the cursor goes
// ahead by itself and the player is given the file found under it. The end of the document or a
// hidden box ends playback.
void CVideoToolBox::PlaybackStep() {
    CVideoPlayer* player = GetPlayer();
    if (!m_created || m_document == nullptr || player == nullptr)
        return;
    // Without a red cursor the first step finds nothing to load, but places the cursor one step
    // past the document's start; the next step loads from there.
    std::int64_t cursor = GetCursorTime(true);
    if (player->IsOpen() && player->GetState() == VIDEO_PLAYER_PLAYING) {
        const double played = PlayerSeconds(*player).value_or(0);
        cursor = GetCursorTime(true);
        // When there is no next time to go to, the cursor stays where it is for this step.
        if (const std::optional<std::int64_t> next = video_samples::NextUnplayedTime(m_videoSignal, cursor, played))
            cursor = *next;
        LogMessage(CAT_VIDEO, L"Playback step: the player at %.4f s, the red cursor at %lld ns", played,
                   static_cast<long long>(cursor));
    } else {
        // Loads for the cursor as it stands and then steps on. A gap is crossed this way in steps
        // of kPlaybackStep until the cursor reaches a sample, whose file is then opened and
        // played.
        LoadVideoAtCursor(true);
        // Flag times stay far inside the 64-bit range: no overflow.
        cursor = std::min(cursor, DM::kMaxTime - kPlaybackStep) + kPlaybackStep;
    }

    const std::int64_t end = m_document->GetEndTime();
    const bool ended = cursor >= end;
    if (ended || !IsVisible()) {
        // The check is cleared first because UpdatePlayButton takes the caption from it.
        m_playButton.SetCheck(BST_UNCHECKED);
        UpdatePlayButton(true);
        StopTimer();
        if (!ended) {
            // A hidden box only pauses and keeps its file. The -1 differs from the time of a red
            // cursor, so the next list update loads the frame again.
            player->Pause();
            m_lastCursorTime = -1;
            return;
        }
        // At the end the file is closed, and the cursor is put exactly on the end, not up to a
        // step past it.
        StopVideo();
        cursor = end;
    }
    MoveRedCursor(cursor);
}

// The player's position on the scale of the samples' frame times. Without one, PlaybackStep counts
// from 0, while StopPlayback leaves the cursor alone.
std::optional<double> CVideoToolBox::PlayerSeconds(CVideoPlayer& player) const {
    LONGLONG position = 0;
    if (FAILED(player.GetPosition(&position, !std::isnan(m_firstFrameTime), FirstFrameOffset())))
        return std::nullopt;
    return HundredNsToSeconds(position);
}

// The box's own moves: the views and the other boxes follow, and the next
// list update knows the cursor as the box left it.
void CVideoToolBox::MoveRedCursor(std::int64_t cursor) {
    // Recorded before the document and the other boxes are told, so that a list update set off by
    // them finds no foreign move. The caller makes sure that there is a document.
    m_lastCursorTime = cursor;
    m_document->GetFlagList().PlaceCursor(doc::Cursor::Red, cursor);
    // Playing moves it with no key or button pressed.
    m_document->NoteUserChange();
    m_document->UpdateAllViews(nullptr, kHintFlags);
    NotifyToolBoxes(kFlagsToolBox, this, false);
}

// Playing, the red cursor runs up to a frame ahead of the picture (on the
// first frame the player has not yet passed), and the player shows frames
// until it pauses: at rest they agree. The player stops on the frame it
// shows, the cursor goes to that frame's sample, and the frame at the cursor
// is loaded, which is the one shown (or, where the trace names no sample of
// that frame, the cursor's).
void CVideoToolBox::StopPlayback(CVideoPlayer& player) {
    // The state is read before the pause, which ends it, and the position after it, when the
    // player no longer moves on.
    const bool playing = player.IsOpen() && player.GetState() == VIDEO_PLAYER_PLAYING;
    player.Pause();
    const std::optional<double> shown = playing ? PlayerSeconds(player) : std::nullopt;
    if (shown && m_document != nullptr) {
        const std::int64_t cursor = GetCursorTime(true);
        const std::int64_t stopped =
            video_samples::ShownFrameTime(m_videoSignal, cursor, m_playerFile, *shown).value_or(cursor);
        LogMessage(CAT_VIDEO, L"Playback stopped: the player at %.4f s, the red cursor at %lld ns", *shown,
                   static_cast<long long>(stopped));
        // A cursor already on the shown frame is not placed again, which spares the views an
        // update.
        if (stopped != cursor)
            MoveRedCursor(stopped);
    }
    LoadVideoAtCursor(false);
}

void CVideoToolBox::StopTimer() {
    // An id of 0 means that no timer runs; the play button starts one only then.
    if (m_timerId != 0 && m_hWnd != nullptr)
        KillTimer(m_timerId);
    m_timerId = 0;
}

// Leaves the play button and the cursor to the caller.
void CVideoToolBox::StopVideo() {
    StopTimer();
    LogMessage(CAT_VIDEO, L"The video stops: the player closes its file");
    if (CVideoPlayer* player = GetPlayer())
        player->Stop();
    m_playerFile = 0;
    m_openFile.clear();
    m_pendingFile.clear();
    m_videoWindow.Invalidate();
}

// --- Commands, focus and state -----------------------------------------------------------

BOOL CVideoToolBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // lParam is 0 when no control sent the command, as with the Escape key: the focus goes back to
    // the view, or to the main window when there is no view.
    if (id == IDCANCEL && lParam == 0) {
        if (CWnd* view = GetActiveOrvalenView())
            view->SetFocus();
        else if (CWnd* frame = AfxGetMainWnd())
            frame->SetFocus();
        return TRUE;
    }
    if (id == kComboId && code == CBN_SELCHANGE) {
        // Comes first because it sets m_videoSignal, which the document is given next.
        SelectVideoSignal(false);
        if (m_document != nullptr && m_sync)
            m_document->SetCurrentSignal(m_videoSignal, this);
        return TRUE;
    }
    if (id == kPlayButtonId && code == BN_CLICKED) {
        if (!m_playButton.IsWindowEnabled() || !m_created || m_videoSignal == nullptr)
            return TRUE;
        // The automatic check box has already changed its check when the click arrives, so the
        // caption and the test below use the new state.
        UpdatePlayButton(true);
        CVideoPlayer* player = GetPlayer();
        if (m_playButton.GetCheck() == BST_CHECKED) {
            if (m_timerId == 0)
                m_timerId = SetTimer(kPlaybackTimer, kPlaybackStepMs, nullptr);
            // Starts a file that is already open at once; with none open, the first timer step
            // loads one.
            if (player != nullptr)
                player->Play();
        } else {
            StopTimer();
            if (player != nullptr)
                StopPlayback(*player);
        }
        return TRUE;
    }
    return CToolBox::OnCommand(wParam, lParam);
}

void CVideoToolBox::OnToggleSync() {
    const bool wasOff = !m_sync;
    m_sync = !m_sync;
    m_syncButton.SetChecked(m_sync);
    // Switching sync on makes the box's signal the document's current one, not the other way
    // round. Switching it off changes no selection.
    if (wasOff && m_document != nullptr)
        m_document->SetCurrentSignal(m_videoSignal, this);
    m_combo.SetFocus();
}

void CVideoToolBox::OnSetFocus(CWnd* oldWnd) {
    CToolBox::OnSetFocus(oldWnd);
    // Passes the focus on to the play button. The handle is tested because the box can get the
    // focus before its controls exist.
    if (!IsMinimized() && m_playButton.GetSafeHwnd() != nullptr && m_playButton.IsWindowEnabled())
        m_playButton.SetFocus();
}

BOOL CVideoToolBox::PreTranslateMessage(MSG* msg) {
    // The tip control sees the mouse only through the messages relayed to it here, before they are
    // dispatched.
    if (m_toolTip.GetSafeHwnd() != nullptr)
        m_toolTip.RelayEvent(msg);
    return CToolBox::PreTranslateMessage(msg);
}

void CVideoToolBox::LoadState(LPCTSTR prefix) {
    CToolBox::LoadState(prefix);
    // The current setting is the default, so a missing entry changes nothing. The prefix concerns
    // only the base class.
    const UINT value = AfxGetApp()->GetProfileInt(StateSection(GetDlgCtrlID()), kSyncEntry, m_sync ? 1 : 0);
    m_sync = value != 0;
    // State loaded before the button exists is shown by OnCreate, which sets the check from
    // m_sync.
    if (m_syncButton.GetSafeHwnd() != nullptr)
        m_syncButton.SetChecked(m_sync);
}

void CVideoToolBox::SaveState(LPCTSTR prefix) {
    CToolBox::SaveState(prefix);
    AfxGetApp()->WriteProfileInt(StateSection(GetDlgCtrlID()), kSyncEntry, m_sync ? 1 : 0);
}
