// The Video box in a test frame over a document whose trace the test writes:
// a VIDEO signal with its "VideoFileList" and two test videos of flat colours
// per frame. The box's steps run against a fake player (table cases) and, for
// the picture, against the program's players.
#include "toolboxes/video/CVideoToolBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "docking/CMiniDockFrameEx.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagList.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/media/ManualClock.h"
#include "platform/tests/media/MediaFiles.h"
#include "platform/win32/module.h"
#include "resources/resource.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/views/PictureFile.h"
#include "toolboxes/video/CVideoPlayer10.h"
#include "toolboxes/video/CVideoPlayer7.h"
#include "toolboxes/video/VideoSamples.h"
#include "tools/DemoVideo.h"
#include "tools/TraceFileWriter.h"
#include "tools/TraceGenerator.h"

namespace video_tool_box_test {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMs;
constexpr int kFrames = 10;

// One video sample: file number and frame time (seconds).
using Frame = tools::VideoFrameSample;

// What the box asked of its player; the test sets what the player answers.
class FakePlayer : public CVideoPlayer {
public:
    HRESULT OpenFile(LPCWSTR path) override {
        calls.push_back("open " + platform::WideToUtf8(path));
        state = VIDEO_PLAYER_OPENING;
        open = false;
        return S_OK;
    }
    bool IsOpen() override { return open; }
    HRESULT Play() override { return Record("play"); }
    HRESULT Pause() override { return Record("pause"); }
    HRESULT Stop() override {
        open = false;
        state = VIDEO_PLAYER_NO_FILE;
        return Record("stop");
    }
    HRESULT Shutdown() override { return S_OK; }
    HRESULT OnPlayerEvent(WPARAM, LPARAM) override { return S_OK; }
    int GetState() override { return state; }
    HRESULT Seek(LONGLONG position, bool relative, LONGLONG offset) override {
        return Record("seek " + std::to_string(position) + (relative ? " relative " + std::to_string(offset) : ""));
    }
    HRESULT GetPosition(LONGLONG* out, bool, LONGLONG) override {
        *out = SUCCEEDED(positionResult) ? position : 0;
        return positionResult;
    }
    HRESULT Repaint() override { return framePainted ? S_OK : S_FALSE; }
    HRESULT Resize(int, int) override { return S_OK; }
    ULONG Release() override {
        delete this;
        return 0;
    }

    HRESULT Record(const std::string& call) {
        calls.push_back(call);
        return S_OK;
    }

    std::vector<std::string> calls;
    bool open = false;
    int state = VIDEO_PLAYER_NO_FILE;
    LONGLONG position = 0;  // 100-ns
    HRESULT positionResult = S_OK;
    bool framePainted = true;  // the window holds a frame of the open file
};

CVideoPlayer* MakeFakePlayer(HWND) { return new FakePlayer; }

// The box listing a given document instead of the active one.
class CTestVideoBox : public CVideoToolBox {
public:
    COrvalenDoc* document = nullptr;
    void Step() { SendMessage(WM_TIMER, kPlaybackTimer); }

protected:
    COrvalenDoc* GetListedDocument() override { return document; }
};

// Signal "Camera" (symbol "cam", VIDEO): file 1 frames 0 to 9 (frame times
// 0 to 0.9 s) stamped from 1 s every 100 ms, a gap at 2 s, file 2 frames
// from 2.1 s with frame times from 2 s ("firstFrameTime" 2), the block ending
// at 3 s; signal "Volts" (a double) beside it. The document runs from 0 to 4 s.
class VideoBox : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        GraphEx_Init();
        application.SetRegistryKey(L"Vantreol");
        previousMaker = CVideoStatic::SetPlayerMaker(&MakeFakePlayer);
    }
    void TearDown() override {
        if (box && box->GetSafeHwnd())
            box->DestroyWindow();
        box.reset();
        application.m_pMainWnd = nullptr;
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        test::PumpMessages();
        CVideoStatic::SetPlayerMaker(previousMaker);
        RemoveRed();
        document.GetSignals().clear();
        GraphEx_Exit();
        SignalTraceTest::TearDown();
    }

    // The usual trace: the videos' list and the samples above.
    void MakeTrace(const std::string& list = "", int count = kFrames) {
        std::vector<Frame> frames;
        std::vector<std::int64_t> stamps;
        {
            for (int i = 0; i < count; ++i) {
                frames.push_back({1, i / 10.0});
                stamps.push_back(kSecond + i * 100 * kMs);
            }
            const std::int64_t gap = kSecond + count * 100 * kMs;
            frames.push_back({1, 0});
            stamps.push_back(gap | DM::kGapFlag);
            for (int i = 0; i < count - 1; ++i) {
                frames.push_back({2, 2 + i / 10.0});
                stamps.push_back(gap + (i + 1) * 100 * kMs);
            }
        }
        const std::string xml = !list.empty() ? list
                                              : "<VideoFileList><File>first.mkv</File>"
                                                "<File firstFrameTime=\"2\">second.mkv</File></VideoFileList>";
        WriteVideoTrace(xml, {{frames, stamps}});
    }

    struct Block {
        std::vector<Frame> frames;
        std::vector<std::int64_t> stamps;
    };
    void WriteVideoTrace(const std::string& xml, const std::vector<Block>& blocks) {
        WriteAndOpen([&](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Recorder");
            const std::size_t video = writer.AddSignal(0, 0, L"Camera", tools::kVideoTypeId, video_samples::kSampleSize);
            writer.SetSignalTexts(video, L"cam", L"", L"");
            for (const Block& b : blocks)
                EXPECT_EQ(writer.AppendBlock(video, b.stamps, tools::EncodeVideoSamples(b.frames)), DM::StorageResult::Ok);
            const std::size_t volts = writer.AddSignal(0, 1, L"Volts", test::kDoubleType, 8);
            writer.SetSignalTexts(volts, L"U_bat", L"V", L"");
            EXPECT_EQ(writer.AppendBlock(volts, {0}, test::DoubleSamples({1.0})), DM::StorageResult::Ok);
        });
        // The list goes into the video signal's meta data of the closed file.
        m_trace.Close();
        {
            DM::Trace file;
            ASSERT_EQ(file.Open(Path().c_str(), false, false), DM::StorageResult::Ok);
            DM::XmlString list = DM::XmlString::XmlStringFromText(xml.c_str(), true);
            ASSERT_EQ(file.GetSource(0)->GetSignal(0)->GetMetaData().WriteDocument(1, list), DM::StorageResult::Ok);
            ASSERT_EQ(file.Close(), DM::StorageResult::Ok);
        }
        ASSERT_EQ(m_trace.Open(Path().c_str(), false, true), DM::StorageResult::Ok);
        for (std::uint32_t i = 0; i < 2; ++i) {
            doc::Signal* signal = &Make(0, i);
            signal->SetVisible(true);
            document.GetSignals().push_back(signal);
        }
        document.SetPathName(Path().c_str(), FALSE);
        document.SetStartTime(0);
        document.SetEndTime(4 * kSecond);
    }

    void WriteVideos(int count = kFrames) {
        media_test::TestVideoOptions first;
        first.firstFrameTenths = 0;
        first.frames = count;
        media_test::TestVideoOptions second;
        second.firstFrameTenths = 20;
        second.frames = count;
        std::string error;
        ASSERT_TRUE(platform::media::testing::WriteTestVideo((m_folder / "first.mkv").string(), first, &error))
            << error;
        ASSERT_TRUE(platform::media::testing::WriteTestVideo((m_folder / "second.mkv").string(), second, &error))
            << error;
    }

    doc::Signal* Video() const { return document.GetSignals()[0]; }
    doc::Signal* Volts() const { return document.GetSignals()[1]; }

    void PlaceRed(std::int64_t time) {
        doc::FlagList& flags = document.GetFlagList();
        if (doc::Flag* red = flags.FindByName(L"R")) {
            flags.Remove(red);
            red->SetTime(time);
            flags.Add(red);
            return;
        }
        flags.Add(new doc::Flag(L"R", time, RGB(255, 0, 0), doc::FlagKind::Flag, true, L""));
    }
    void RemoveRed() {
        if (doc::Flag* red = document.GetFlagList().FindByName(L"R"))
            document.GetFlagList().DeleteFlag(red);
    }
    std::int64_t Red() const {
        const doc::Flag* red = document.GetFlagList().FindByName(L"R");
        return red != nullptr ? red->GetTime() : -1;
    }

    // The frame with the box docked at its bottom, listing the document.
    void MakeBox(CSize size = CSize(320, 300)) {
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Video", WS_OVERLAPPEDWINDOW, CRect(0, 0, 760, 600)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameEx);
        frame->ShowWindow(SW_SHOW);
        application.m_pMainWnd = frame;
        box = std::make_unique<CTestVideoBox>();
        box->document = &document;
        ASSERT_TRUE(box->Create(L"Video", frame, kVideoToolBox, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
        box->EnableDocking(CBRS_ALIGN_ANY);
        box->SetHorzSize(size);
        frame->DockControlBar(box.get(), AFX_IDW_DOCKBAR_BOTTOM);
        frame->RecalcLayout();
        test::PumpMessages();
    }

    FakePlayer& Player() const { return *static_cast<FakePlayer*>(box->GetPlayer()); }
    std::string File(const char* name) const { return (m_folder / name).string(); }
    std::wstring ComboText(int item) const {
        CString text;
        box->GetCombo().GetLBText(item, text);
        return text.GetString();
    }
    void ClickPlay() {
        box->GetPlayButton().SetCheck(box->GetPlayButton().GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        box->SendMessage(WM_COMMAND, MAKEWPARAM(CVideoToolBox::kPlayButtonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(box->GetPlayButton().m_hWnd));
    }
    void ChooseItem(int item) {
        box->GetCombo().SetCurSel(item);
        box->SendMessage(WM_COMMAND, MAKEWPARAM(CVideoToolBox::kComboId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(box->GetCombo().m_hWnd));
    }

    CWinApp application{L"Video Box Test"};
    COrvalenDoc document;
    CFrameWnd* frame = nullptr;
    std::unique_ptr<CTestVideoBox> box;
    CVideoStatic::PlayerMaker previousMaker = nullptr;
};

TEST_F(VideoBox, FindsEachFileOfTheListAgainstTheTracesFolder) {
    const std::string absolute = File("elsewhere.mkv");
    MakeTrace("<VideoFileList><File>first.mkv</File><File>" + absolute +
              "</File><File writing=\"1\">third.mkv</File><File firstFrameTime=\"2.5\">sub/fourth.mkv</File>"
              "<File firstFrameTime=\"1e300\">fifth.mkv</File><File firstFrameTime=\"nan\">sixth.mkv</File>"
              "</VideoFileList>");
    // A relative path that names no file resolves to the trace's folder.
    std::filesystem::create_directory(m_folder / "sub");
    std::ofstream(m_folder / "sub" / "fourth.mkv") << "x";
    MakeBox();
    box->UpdateVideoList(false);
    ASSERT_EQ(box->GetVideoSignal(), Video());
    const struct {
        int number;
        std::string path;  // empty: none
        double firstFrameTime;  // NaN: none
    } cases[] = {
        {1, File("first.mkv"), NAN},       {2, absolute, NAN},  // relative, absolute
        {3, "", NAN},                      // still being written
        {4, File("sub/fourth.mkv"), 2.5},  {5, File("fifth.mkv"), NAN},  // beyond any player's count
        {6, File("sixth.mkv"), NAN},       {0, "", NAN},                  // no file 0
        {7, "", NAN},                      // too few "File"s
    };
    for (const auto& c : cases) {
        double firstFrameTime = 0;
        EXPECT_EQ(platform::WideToUtf8(box->GetVideoFilePath(c.number, firstFrameTime)), c.path) << c.number;
        if (std::isnan(c.firstFrameTime))
            EXPECT_TRUE(std::isnan(firstFrameTime)) << c.number;
        else
            EXPECT_EQ(firstFrameTime, c.firstFrameTime) << c.number;
    }
}

TEST_F(VideoBox, ListsTheVisibleVideoSignalsOrSaysThereAreNone) {
    MakeTrace();
    MakeBox();
    // Shown, the box lists the active document's signals at once; without a
    // document it has none.
    ASSERT_EQ(box->GetCombo().GetCount(), 1);
    EXPECT_EQ(ComboText(0), L"cam");
    box->UpdateVideoList(true);
    ASSERT_EQ(box->GetCombo().GetCount(), 1);
    EXPECT_EQ(ComboText(0), L"no video signals");
    EXPECT_FALSE(box->GetCombo().IsWindowEnabled());
    box->UpdateVideoList(false);
    ASSERT_EQ(box->GetCombo().GetCount(), 1);
    EXPECT_EQ(ComboText(0), L"cam");
    EXPECT_TRUE(box->GetCombo().IsWindowEnabled());
    EXPECT_EQ(box->GetVideoSignal(), Video());
    EXPECT_EQ(document.GetActiveVideoSignal(), Video());
    EXPECT_TRUE(box->GetPlayButton().IsWindowEnabled());
    CString text;
    box->GetPlayButton().GetWindowText(text);
    EXPECT_EQ(std::wstring(text.GetString()), L"Play");

    Video()->SetVisible(false);
    box->UpdateVideoList(false);
    ASSERT_EQ(box->GetCombo().GetCount(), 1);
    EXPECT_EQ(ComboText(0), L"no video signals");
    EXPECT_FALSE(box->GetCombo().IsWindowEnabled());
    EXPECT_FALSE(box->GetPlayButton().IsWindowEnabled());
    EXPECT_EQ(box->GetVideoSignal(), nullptr);
    EXPECT_EQ(Player().calls.back(), "stop");
}

TEST_F(VideoBox, LoadsTheFrameAtTheRedCursor) {
    MakeTrace();
    MakeBox();
    const struct {
        const char* name;
        std::int64_t red;  // -1: none
        bool openBefore;   // the player has the first file open
        std::vector<std::string> calls;
    } cases[] = {
        {"third frame of the first file", kSecond + 250 * kMs, false, {"pause", "open FIRST", "seek 2000000"}},
        {"same file: only a seek", kSecond + 500 * kMs, true, {"pause", "seek 5000000"}},
        {"second file: relative to its first frame", 2 * kSecond + 150 * kMs, true,
         {"pause", "open SECOND", "seek 20000000 relative 20000000"}},
        {"a gap closes the file", 2 * kSecond + 50 * kMs, true, {"pause", "stop"}},
        {"before the first frame", 500 * kMs, true, {"pause", "stop"}},
        {"no red cursor", -1, true, {"pause", "stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveRed();
        if (c.red >= 0)
            PlaceRed(c.red);
        Player().calls.clear();
        Player().open = c.openBefore;
        Player().state = c.openBefore ? VIDEO_PLAYER_PAUSED : VIDEO_PLAYER_NO_FILE;
        box->UpdateVideoList(false);  // the cursor moved: a forced reload
        std::vector<std::string> expected;
        for (std::string call : c.calls) {
            if (call == "open FIRST")
                call = "open " + File("first.mkv");
            if (call == "open SECOND")
                call = "open " + File("second.mkv");
            expected.push_back(call);
        }
        EXPECT_EQ(Player().calls, expected);
        // The next load finds the file open: it is the open file then.
        if (Player().state == VIDEO_PLAYER_OPENING) {
            Player().open = true;
            Player().state = VIDEO_PLAYER_PAUSED;
        }
    }
}

// With video events logged, the box says why no video shows, in one line
// as the case begins: not on every list update or playback step after it.
TEST_F(VideoBox, TheLogSaysWhyNoVideoShowsOnceAsEachCaseBegins) {
    MakeTrace();
    MakeBox();
    test::EnabledLogCategory videoLog(L"LogVideoEvents", m_folder.string());
    const auto placeRed = [&](std::int64_t time) {
        return [this, time] {
            PlaceRed(time);
            box->UpdateVideoList(false);
        };
    };
    const std::string noVideoAt = "of the video signal \"cam\" at the red cursor";
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> lines;  // the box's lines on the player closing its file
    } cases[] = {
        {"a frame shows", placeRed(kSecond + 250 * kMs), {}},
        {"the last document window goes", [&] { box->UpdateVideoList(true); },
         {"No document is active: the player closes its file"}},
        {"and again", [&] { box->UpdateVideoList(true); }, {}},
        {"the document is back, a frame shows", [&] { box->UpdateVideoList(false); }, {}},
        {"before the first sample", placeRed(500 * kMs),
         {"No sample " + noVideoAt + " (500000000 ns): the player closes its file"}},
        {"still before it", placeRed(600 * kMs), {}},
        {"playing on towards the first sample",
         [&] {
             box->ShowWindow(SW_SHOW);
             ClickPlay();
             box->Step();
             box->Step();
             ClickPlay();
         },
         {}},
        {"a gap", placeRed(2 * kSecond + 50 * kMs),
         {"A gap " + noVideoAt + " (2050000000 ns): the player closes its file"}},
        {"after the last sample", placeRed(3900 * kMs),
         {"No sample " + noVideoAt + " (3900000000 ns): the player closes its file"}},
        {"no red cursor",
         [&] {
             RemoveRed();
             box->UpdateVideoList(false);
         },
         {"The document has no red cursor: the player closes its file"}},
        {"the video signal hidden",
         [&] {
             Video()->SetVisible(false);
             box->UpdateVideoList(false);
         },
         {"The active document shows no video signal: the player closes its file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedStandardError debugger;
        c.change();
        std::vector<std::string> lines;
        std::istringstream text(debugger.Text());
        for (std::string line; std::getline(text, line);)
            if (line.find("closes its file") != std::string::npos)
                lines.push_back(line.substr(line.find("> ") + 2));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(VideoBox, EachPlaybackStepMovesTheRedCursor) {
    MakeTrace();
    MakeBox();
    box->UpdateVideoList(false);
    struct Case {
        const char* name;
        std::int64_t red;      // -1: none
        int state;             // the player's
        LONGLONG position;     // 100-ns, relative to the file's first frame
        bool hidden;
        std::int64_t expected;  // the red cursor after the step
        bool playing;          // the timer still runs
        std::vector<std::string> calls;
    };
    const std::int64_t s1 = kSecond;
    const Case cases[] = {
        {"before the first frame: 100 ms on", 500 * kMs, VIDEO_PLAYER_NO_FILE, 0, false, 600 * kMs, true, {"stop"}},
        {"a gap: 100 ms on", 2 * kSecond, VIDEO_PLAYER_NO_FILE, 0, false, 2100 * kMs, true, {"stop"}},
        {"a file not open is opened and played", s1 + 300 * kMs, VIDEO_PLAYER_NO_FILE, 0, false, s1 + 400 * kMs, true,
         {"open FIRST", "play", "seek 3000000"}},
        {"the player ahead: to the first frame not yet passed", s1, VIDEO_PLAYER_PLAYING, 3500000, false,
         s1 + 400 * kMs, true, {}},
        {"the player behind: the cursor stays", s1 + 500 * kMs, VIDEO_PLAYER_PLAYING, 2000000, false, s1 + 500 * kMs,
         true, {}},
        {"the player past the file: to the gap", s1 + 500 * kMs, VIDEO_PLAYER_PLAYING, 90000000, false, 2 * kSecond,
         true, {}},
        {"the end of the document", 3990 * kMs, VIDEO_PLAYER_NO_FILE, 0, false, 4 * kSecond, false, {"stop", "stop"}},
        {"the box hidden: paused where it was", s1 + 300 * kMs, VIDEO_PLAYER_PLAYING, 3500000, true, s1 + 300 * kMs,
         false, {"pause"}},
        {"no red cursor: from the start", -1, VIDEO_PLAYER_NO_FILE, 0, false, 100 * kMs, true, {"stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveRed();
        if (c.red >= 0)
            PlaceRed(c.red);
        box->UpdateVideoList(false);
        box->ShowWindow(SW_SHOW);
        Player().state = c.state;
        Player().open = c.state != VIDEO_PLAYER_NO_FILE;
        ClickPlay();
        ASSERT_TRUE(box->IsPlaying());
        Player().calls.clear();
        Player().position = c.position;
        if (c.hidden)
            box->ShowWindow(SW_HIDE);
        test::RecordingToolBoxHub hub;
        box->Step();
        std::vector<std::string> expected;
        for (std::string call : c.calls)
            expected.push_back(call == "open FIRST" ? "open " + File("first.mkv") : call);
        EXPECT_EQ(Player().calls, expected);
        EXPECT_EQ(Red(), c.expected);
        EXPECT_EQ(box->IsPlaying(), c.playing);
        EXPECT_EQ(box->GetPlayButton().GetCheck() == BST_CHECKED, c.playing);
        if (c.hidden) {
            EXPECT_EQ(box->GetLastCursorTime(), -1);
            EXPECT_TRUE(hub.notifications.empty());
        } else {
            EXPECT_EQ(box->GetLastCursorTime(), c.expected);
            EXPECT_EQ(hub.notifications,
                      (std::vector<test::RecordingToolBoxHub::Notification>{{kFlagsToolBox, box.get(), false}}));
        }
        if (box->IsPlaying())
            ClickPlay();
    }
    const doc::Flag* red = document.GetFlagList().FindByName(L"R");
    ASSERT_NE(red, nullptr);
    COLORREF colour = 0;
    EXPECT_EQ(red->GetColor(colour), RGB(255, 0, 0));
    EXPECT_EQ(red->m_description, L"(red cursor)");
}

TEST_F(VideoBox, ACursorMovedByHandWhilePlayingStopsPlayAndSeeks) {
    MakeTrace();
    MakeBox();
    PlaceRed(kSecond);
    box->UpdateVideoList(false);
    Player().open = true;
    Player().state = VIDEO_PLAYER_PLAYING;
    ClickPlay();
    box->Step();
    ASSERT_TRUE(box->IsPlaying());
    Player().calls.clear();
    PlaceRed(kSecond + 700 * kMs);  // the user's move, then the views' notification
    box->UpdateVideoList(false);
    EXPECT_FALSE(box->IsPlaying());
    EXPECT_EQ(box->GetPlayButton().GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Player().calls, (std::vector<std::string>{"pause", "seek 7000000"}));
    // Its own moves are no manual moves.
    ClickPlay();
    box->Step();
    Player().calls.clear();
    box->UpdateVideoList(false);
    EXPECT_TRUE(box->IsPlaying());
    EXPECT_TRUE(Player().calls.empty());
}

// Playing, the cursor runs up to a frame ahead of the picture, which goes
// on until the player pauses. Let go, Play leaves the cursor on the frame
// the player shows (its position, in the file's rounding of the frame's
// time), and the box loads the frame at the cursor: that one.
TEST_F(VideoBox, StoppingLeavesTheRedCursorOnTheFrameShown) {
    MakeTrace();
    MakeBox();
    const std::int64_t s1 = kSecond;
    const struct {
        const char* name;
        std::int64_t loaded;     // the red cursor where the video was loaded
        int state;               // the player's while playing
        LONGLONG stepPosition;   // 100-ns, relative to the file's first frame: at the last step
        std::int64_t stepped;    // the red cursor after that step
        LONGLONG shownPosition;  // at the pause: the time of the frame shown; -1: the player cannot tell
        std::int64_t stopped;    // the red cursor at rest
        std::vector<std::string> calls;
    } cases[] = {
        {"the cursor a frame ahead: back to the frame shown", s1, VIDEO_PLAYER_PLAYING, 3500000, s1 + 400 * kMs,
         3000000, s1 + 300 * kMs, {"pause", "seek 3000000"}},
        {"the picture past the last step: on to its frame", s1, VIDEO_PLAYER_PLAYING, 3500000, s1 + 400 * kMs,
         6000000, s1 + 600 * kMs, {"pause", "seek 6000000"}},
        {"the frame's time as the file rounded it", s1, VIDEO_PLAYER_PLAYING, 3500000, s1 + 400 * kMs, 3004000,
         s1 + 300 * kMs, {"pause", "seek 3000000"}},
        {"the frame's time as the file rounded it down", s1, VIDEO_PLAYER_PLAYING, 3500000, s1 + 400 * kMs, 3996000,
         s1 + 400 * kMs, {"pause", "seek 4000000"}},
        {"the position just past the middle of the frame shown: that frame", s1, VIDEO_PLAYER_PLAYING, 3500000,
         s1 + 400 * kMs, 3600000, s1 + 300 * kMs, {"pause", "seek 3000000"}},
        {"the position just before the next frame's time: the frame shown", s1 + 500 * kMs, VIDEO_PLAYER_PLAYING,
         5500000, s1 + 600 * kMs, 5980000, s1 + 500 * kMs, {"pause", "seek 5000000"}},
        {"the cursor walked onto the gap: back to the file's last frame", s1, VIDEO_PLAYER_PLAYING, 9500000,
         2 * kSecond, 9000000, s1 + 900 * kMs, {"pause", "seek 9000000"}},
        {"the second file, relative to its first frame", 2 * kSecond + 150 * kMs, VIDEO_PLAYER_PLAYING, 22500000,
         2 * kSecond + 400 * kMs, 22000000, 2 * kSecond + 300 * kMs, {"pause", "seek 22000000 relative 20000000"}},
        {"not playing yet (opening): the cursor stays, its frame loads", s1 + 300 * kMs, VIDEO_PLAYER_OPENING, 0,
         s1 + 400 * kMs, 0, s1 + 400 * kMs, {"pause", "seek 4000000"}},
        {"the player cannot tell its position: the cursor stays, its frame loads", s1, VIDEO_PLAYER_PLAYING, 3500000,
         s1 + 400 * kMs, -1, s1 + 400 * kMs, {"pause", "seek 4000000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceRed(c.loaded);
        box->UpdateVideoList(false);
        Player().state = c.state;
        Player().open = c.state != VIDEO_PLAYER_OPENING;
        Player().position = c.stepPosition;
        ClickPlay();
        box->Step();
        ASSERT_EQ(Red(), c.stepped);
        ASSERT_TRUE(box->IsPlaying());
        Player().position = c.shownPosition;
        Player().positionResult = c.shownPosition >= 0 ? S_OK : E_FAIL;
        Player().calls.clear();
        test::RecordingToolBoxHub hub;
        ClickPlay();
        EXPECT_FALSE(box->IsPlaying());
        EXPECT_EQ(Red(), c.stopped);
        EXPECT_EQ(box->GetLastCursorTime(), c.stopped);
        EXPECT_EQ(Player().calls, c.calls);
        EXPECT_EQ(hub.notifications.size(), c.stopped != c.stepped ? 1u : 0u) << "the other boxes follow a move";
        Player().positionResult = S_OK;
    }
}

TEST_F(VideoBox, SynchronisationFollowsTheCurrentSignalBothWays) {
    MakeTrace();
    MakeBox();
    box->UpdateVideoList(false);
    test::RecordingToolBoxHub hub;
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "on" : "off");
        if (box->IsSynchronized() != sync)
            box->SendMessage(WM_COMMAND, MAKEWPARAM(CVideoToolBox::kSyncButtonId, BN_CLICKED),
                             reinterpret_cast<LPARAM>(box->GetSyncButton().m_hWnd));
        EXPECT_EQ(box->GetSyncButton().IsChecked(), sync);
        document.SetCurrentSignal(Volts(), nullptr);
        ChooseItem(0);
        EXPECT_EQ(document.GetCurrentSignal() == Video(), sync);

        // The current signal is not listed: nothing changes; listed: selected.
        box->SelectCurrentSignal(&document);
        EXPECT_EQ(box->GetVideoSignal(), Video());
    }
    // Switched on again: the box's signal becomes current.
    document.SetCurrentSignal(Volts(), nullptr);
    box->SendMessage(WM_COMMAND, MAKEWPARAM(CVideoToolBox::kSyncButtonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(box->GetSyncButton().m_hWnd));
    EXPECT_EQ(document.GetCurrentSignal(), Video());

    // "SyncSelection" in the box's section, whatever the prefix.
    box->SendMessage(WM_COMMAND, MAKEWPARAM(CVideoToolBox::kSyncButtonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(box->GetSyncButton().m_hWnd));
    box->SaveState(L"Other");
    EXPECT_EQ(application.GetProfileInt(L"ControlBarState-Toolbox3004", L"SyncSelection", 7), 0u);
    application.WriteProfileInt(L"ControlBarState-Toolbox3004", L"SyncSelection", 1);
    box->LoadState(L"ControlBarState");
    EXPECT_TRUE(box->IsSynchronized());
    EXPECT_TRUE(box->GetSyncButton().IsChecked());
}

TEST_F(VideoBox, ForgedFrameTimesAndAStuckWalkNeitherCrashNorHang) {
    // NaN, 1e300 and -inf frame times among good ones; a second block that
    // the walk runs off (locking at its end gives it again).
    WriteVideoTrace("<VideoFileList><File>first.mkv</File></VideoFileList>",
                    {{{{1, 0.0}, {1, NAN}, {1, 0.2}, {1, 1e300}, {1, -INFINITY}}, test::Stamps(kSecond, 100 * kMs, 5)},
                     {{{1, 0.5}, {1, 0.6}}, test::Stamps(kSecond + 500 * kMs, 100 * kMs, 2)}});
    MakeBox();
    const struct {
        const char* name;
        std::int64_t red;
        LONGLONG position;  // 100-ns
        std::int64_t expected;
    } cases[] = {
        {"a NaN frame ends the walk like a gap", kSecond, 5000000, kSecond + 100 * kMs},
        {"so does 1e300", kSecond + 200 * kMs, 5000000, kSecond + 300 * kMs},
        {"the data end during the walk: the cursor stays", kSecond + 500 * kMs, 90000000, kSecond + 500 * kMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceRed(c.red);
        box->UpdateVideoList(false);
        Player().open = true;
        Player().state = VIDEO_PLAYER_PLAYING;
        Player().position = c.position;
        if (!box->IsPlaying())
            ClickPlay();
        box->Step();
        EXPECT_EQ(Red(), c.expected);
    }
    // Loading at a forged frame closes the file instead of seeking.
    for (std::int64_t red : {kSecond + 100 * kMs, kSecond + 300 * kMs, kSecond + 400 * kMs}) {
        PlaceRed(red);
        Player().calls.clear();
        box->UpdateVideoList(false);
        ASSERT_FALSE(Player().calls.empty()) << red;
        EXPECT_EQ(Player().calls.back(), "stop") << red;
    }
    // Straight on the walk: from the first block into the second, and beyond.
    EXPECT_EQ(video_samples::NextUnplayedTime(Video(), kSecond + 400 * kMs, 0.55), std::nullopt);  // -inf: a gap
    EXPECT_EQ(video_samples::NextUnplayedTime(Video(), kSecond + 500 * kMs, 0.55), kSecond + 600 * kMs);
    EXPECT_EQ(video_samples::NextUnplayedTime(Video(), kSecond + 500 * kMs, 1e9), std::nullopt);
}

// Frame times are seconds as doubles; their 100-ns counts are rounded, not
// truncated: 0.567 s (the 18th frame of a 30 a second video in Matroska's
// milliseconds) times 10^7 is 5,669,999.999999999 as a double, and a
// truncated seek would land before that frame and show the one before it.
TEST_F(VideoBox, AFrameTimeSeeksToItsNearest100NsCount) {
    WriteVideoTrace("<VideoFileList><File>first.mkv</File></VideoFileList>",
                    {{{{1, 0.567}, {1, 0.043}, {1, 4.35}}, test::Stamps(kSecond, 100 * kMs, 3)}});
    MakeBox();
    Player().open = true;
    Player().state = VIDEO_PLAYER_PAUSED;
    const struct {
        std::int64_t red;
        const char* seek;
    } cases[] = {{kSecond, "seek 5670000"}, {kSecond + 100 * kMs, "seek 430000"}, {kSecond + 200 * kMs, "seek 43500000"}};
    for (const auto& c : cases) {
        PlaceRed(c.red);
        Player().calls.clear();
        box->UpdateVideoList(false);
        ASSERT_FALSE(Player().calls.empty());
        EXPECT_EQ(Player().calls.back(), c.seek);
    }
}

TEST_F(VideoBox, WithoutMediaFoundationThePlaceholderSaysSoAndPlayStaysOff) {
    MakeTrace();
    GraphEx_Exit();
    {
        platform::testing::HiddenSystemExport hidden("mf.dll");
        GraphEx_Init();
        ASSERT_FALSE(GraphEx_IsMediaFoundationUsable());
        MakeBox();
        box->UpdateVideoList(false);
        EXPECT_EQ(box->GetPlayer(), nullptr);
        EXPECT_EQ(box->GetVideoSignal(), Video());
        EXPECT_FALSE(box->GetPlayButton().IsWindowEnabled());
        box->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        test::PumpMessages();
        EXPECT_TRUE(box->GetPlaceholder().IsWindowVisible());
        views_test::SaveWindowPicture(*box, "video-box-without-media.png", true);
        // The message's letters (smoothed: any colour other than the area's) on the shadow-coloured area.
        CRect area;
        box->GetPlaceholder().GetClientRect(&area);
        int letters = 0;
        int shadow = 0;
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x) {
                const COLORREF pixel = platform::GetWindowPixel(box->GetPlaceholder().m_hWnd, x, y);
                letters += pixel != ::GetSysColor(COLOR_BTNSHADOW);
                shadow += pixel == ::GetSysColor(COLOR_BTNSHADOW);
            }
        EXPECT_GT(letters, 200);
        EXPECT_GT(shadow, area.Width() * area.Height() / 2);
        box->DestroyWindow();
        box.reset();
        frame->DestroyWindow();
        frame = nullptr;
        test::PumpMessages();
        GraphEx_Exit();
    }
    GraphEx_Init();
}

// A player that looks for a frame for long (opening a file or seeking):
// after a moment the placeholder takes the old picture's place and says so,
// until the player shows the frame; a short search shows no sign, and
// playing is no search.
TEST_F(VideoBox, ALongSearchForTheFrameShowsASignUntilTheFrameShows) {
    MakeTrace();
    MakeBox();
    PlaceRed(kSecond + 250 * kMs);
    box->UpdateVideoList(false);
    FakePlayer& player = Player();
    CVideoStatic& video = box->GetVideoWindow();
    // The player's event, and the paint it brings, without a pump: the
    // sign's timer cannot fire before what follows is checked, however
    // slowly the test runs.
    const auto event = [&](int state) {
        player.state = state;
        video.SendMessage(GetVideoPlayerEventMessage(), 0, 0);
        video.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    };
    // Pumps until the sign shows (or 10 s pass).
    const auto awaitSign = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!video.TellsSearch() && std::chrono::steady_clock::now() < until) {
            test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        video.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        test::PumpMessages();
        return video.TellsSearch();
    };
    // The placeholder's pixels other than its own colour: the sign's letters.
    const auto letters = [&] {
        box->GetPlaceholder().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CRect area;
        box->GetPlaceholder().GetClientRect(&area);
        int count = 0;
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x)
                count += platform::GetWindowPixel(box->GetPlaceholder().m_hWnd, x, y) != ::GetSysColor(COLOR_BTNSHADOW);
        return count;
    };

    player.open = true;
    for (const int searching : {VIDEO_PLAYER_OPENING, VIDEO_PLAYER_SEEKING}) {
        SCOPED_TRACE(searching);
        event(VIDEO_PLAYER_PAUSED);
        EXPECT_FALSE(box->GetPlaceholder().IsWindowVisible()) << "the frame shows";
        event(searching);
        EXPECT_FALSE(box->GetPlaceholder().IsWindowVisible()) << "no sign at once";
        ASSERT_TRUE(awaitSign());
        EXPECT_TRUE(box->GetPlaceholder().IsWindowVisible());
        EXPECT_GT(letters(), 100);
        views_test::SaveWindowPicture(*box, "video-box-searching.png", true);
        event(VIDEO_PLAYER_PAUSED);
        EXPECT_FALSE(video.TellsSearch());
        EXPECT_FALSE(box->GetPlaceholder().IsWindowVisible()) << "the frame found";
    }
    // Playing, or no file open, is no search.
    for (const int state : {VIDEO_PLAYER_PLAYING, VIDEO_PLAYER_ENDED}) {
        event(state);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * CVideoStatic::kSearchSignMs);
        while (std::chrono::steady_clock::now() < until) {
            test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(video.TellsSearch()) << state;
    }
    // A search that ends before the sign's moment leaves it out, and the
    // next search waits its own moment.
    event(VIDEO_PLAYER_SEEKING);
    event(VIDEO_PLAYER_PAUSED);
    event(VIDEO_PLAYER_SEEKING);
    EXPECT_FALSE(video.TellsSearch());
    ASSERT_TRUE(awaitSign());
    // A file whose first frame is not drawn yet shows the placeholder, the
    // sign gone with the search.
    player.framePainted = false;
    event(VIDEO_PLAYER_PAUSED);
    EXPECT_FALSE(video.TellsSearch());
    EXPECT_TRUE(box->GetPlaceholder().IsWindowVisible());
    EXPECT_EQ(letters(), 0);
}

// --- The program's players ---------------------------------------------------------------------

class VideoBoxPlayers : public VideoBox {
protected:
    void SetUp() override {
        // No COM initialisation here: the video window makes its own, as in the program.
        VideoBox::SetUp();
        CVideoStatic::SetPlayerMaker(nullptr);
    }

    // Pumps until the player shows a frame of an open file (or 30 s pass).
    bool AwaitFrame() {
        CVideoPlayer* player = box->GetPlayer();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            test::PumpMessages();
            const int state = player->GetState();
            if (player->IsOpen() && (state == VIDEO_PLAYER_PAUSED || state == VIDEO_PLAYER_FRAME_SHOWN))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The box loads the video at the red cursor and shows its frame, saved
    // as a picture under the name.
    void ShowTheFrameAtRed(const char* pictureName) {
        ASSERT_NE(box->GetPlayer(), nullptr);
        box->UpdateVideoList(false);
        ASSERT_TRUE(AwaitFrame());
        // Events of the seek that follow the opening.
        for (int i = 0; i < 30; ++i) {
            test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        box->GetVideoWindow().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        test::PumpMessages();
        EXPECT_FALSE(box->GetPlaceholder().IsWindowVisible());
        views_test::SaveWindowPicture(*box, pictureName, true);
    }

    // R in the third frame of the first file; named pixels of the video
    // window show the frame's colour.
    void ExpectThirdFrame(const char* pictureName) {
        WriteVideos();
        MakeTrace();
        MakeBox(CSize(420, 360));
        PlaceRed(kSecond + 250 * kMs);
        ASSERT_NO_FATAL_FAILURE(ShowTheFrameAtRed(pictureName));
        CRect video;
        box->GetVideoWindow().GetClientRect(&video);
        const std::uint32_t colour = platform::media::testing::TestFrameColour(2);
        // The 16:9 picture fills the width of the wider window, between black bars.
        const struct {
            const char* name;
            int x, y;
            std::uint32_t colour;
        } pixels[] = {
            {"middle", video.Width() / 2, video.Height() / 2, colour},
            {"left", 3, video.Height() / 2, colour},
            {"right", video.Width() - 4, video.Height() / 2, colour},
            {"upper bar", video.Width() / 2, 3, 0},
            {"lower bar", video.Width() / 2, video.Height() - 4, 0},
        };
        for (const auto& p : pixels) {
            const COLORREF pixel = platform::GetWindowPixel(box->GetVideoWindow().m_hWnd, p.x, p.y);
            const std::uint32_t rgb = (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
            EXPECT_TRUE(media_test::ColourNear(rgb, p.colour)) << p.name << " " << std::hex << rgb;
        }
    }

    // A 30-a-second video in Matroska, whose whole milliseconds round frame
    // 2 (66.667 ms) up to 67 ms and frame 4 (133.333 ms) down to 133 ms,
    // beside a trace that names each frame by its own time, one sample per
    // frame from 1 s on (Stamp).
    static constexpr int kRate = 30;
    static std::int64_t Stamp(int frame) { return kSecond + frame * kSecond / kRate; }
    void WriteThirtyAFrameVideoAndTrace(int count) {
        media_test::TestVideoOptions options;
        options.frames = count;
        ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("thirty.mkv", options));
    }
    // The video written with options at 30 frames a second from 0 s, a key
    // frame every 10, and the trace that names each of its frames, as above
    // (its first named ones only, when named is given).
    void WriteVideoAndTrace(const std::string& name, media_test::TestVideoOptions options, int named = -1) {
        options.framesPerSecond = kRate;
        options.keyFrameInterval = 10;
        options.firstFrameTenths = 0;
        std::string error;
        ASSERT_TRUE(platform::media::testing::WriteTestVideo((m_folder / name).string(), options, &error)) << error;
        std::vector<Frame> frames;
        std::vector<std::int64_t> stamps;
        for (int i = 0; i < (named >= 0 ? named : options.frames); ++i) {
            frames.push_back({1, static_cast<double>(i) / kRate});
            stamps.push_back(Stamp(i));
        }
        WriteVideoTrace("<VideoFileList><File>" + name + "</File></VideoFileList>", {{frames, stamps}});
    }
    // MPEG-4 Part 2 with two B-frames in a row in MP4: its groups of
    // pictures start open (the B-frames just before a key frame follow it
    // in the file and refer to the frame before it), and MP4 places key
    // frames by their decoding times.
    static media_test::TestVideoOptions OutOfOrderMpeg4(int count) {
        media_test::TestVideoOptions options;
        options.frames = count;
        options.container = "mp4";
        options.bFrames = 2;
        return options;
    }

    // H.264 in MP4 whose groups of pictures start open: the B-frames just
    // before a key frame follow it in the file and refer to the frame before it.
    static media_test::TestVideoOptions OpenGroupsH264(int count, int bFrames) {
        media_test::TestVideoOptions options;
        options.frames = count;
        options.encoder = "libx264";
        options.container = "mp4";
        options.bFrames = bFrames;
        options.openGroups = true;
        return options;
    }

    // MPEG-4 Part 2 from libxvid with two B-frames in a row in AVI: packed,
    // each B-frame stored behind the frame after it and a placeholder in the
    // next chunk. Its frames change in their middle only (libxvid makes every
    // new picture a key frame), and two more are written than named: FFmpeg
    // never writes the two that libxvid holds at the end.
    static media_test::TestVideoOptions PackedXvid(int named) {
        media_test::TestVideoOptions options;
        options.frames = named + 2;
        options.encoder = "libxvid";
        options.container = "avi";
        options.bFrames = 2;
        options.width = 128;
        options.height = 96;
        options.colourSquare = 16;
        return options;
    }

    // The colour in the middle of the video window, 0x00RRGGBB.
    std::uint32_t MiddleColour() {
        CRect video;
        box->GetVideoWindow().GetClientRect(&video);
        const COLORREF pixel =
            platform::GetWindowPixel(box->GetVideoWindow().m_hWnd, video.Width() / 2, video.Height() / 2);
        return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
    }
    // Pumps until the window shows the frame, then a little longer: it stays.
    bool Shows(int frame) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until &&
               !media_test::ColourNear(MiddleColour(), platform::media::testing::TestFrameColour(frame))) {
            test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < 20; ++i) {
            test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return media_test::ColourNear(MiddleColour(), platform::media::testing::TestFrameColour(frame));
    }

    // Plays from the first frame with either player, stopping at moments
    // between the box's steps and the frames: the picture at rest is the red
    // cursor's frame, and the cursor is on that frame's sample.
    static constexpr int kStopFrames = 90;
    void ExpectStopsOnTheRedCursorsFrame() {
        constexpr LONGLONG kFrame = media_test::kSecond / kRate;  // 100-ns
        const struct {
            LONGLONG toStep;  // the clock's run before the box's step, 100-ns
            LONGLONG toStop;  // and from the step to the stop
        } moments[] = {{3 * kFrame + kFrame / 2, 2 * kFrame + kFrame / 2},
                       {kFrame + kFrame / 3, kFrame / 3},
                       {5 * kFrame, 3 * kFrame},
                       {2 * kFrame + kFrame / 10, 4 * kFrame + kFrame * 9 / 10},
                       {2 * kFrame, kFrame / 2 + kFrame / 10}};  // just past the middle of a frame
        const auto cursorFrame = [&] {
            int frame = 0;
            while (frame + 1 < kStopFrames && Stamp(frame + 1) <= Red())
                ++frame;
            return frame;
        };
        const auto runClock = [&](LONGLONG ticks) {
            m_clock->Advance(ticks);
            for (int i = 0; i < 10; ++i) {  // the player shows the frames due
                test::PumpMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        for (const int setting : {0, 7}) {
            SCOPED_TRACE(setting == 7 ? "media session" : "media engine");
            application.WriteProfileInt(L"Settings", L"ForceVideoToolboxPlayerVersion", setting);
            MakeBox(CSize(420, 360));
            PlaceRed(Stamp(0));
            box->UpdateVideoList(false);
            ASSERT_TRUE(Shows(0));
            for (const auto& moment : moments) {
                ASSERT_TRUE(AwaitFrame()) << "at rest";
                ClickPlay();
                ASSERT_TRUE(box->IsPlaying());
                ASSERT_EQ(box->GetPlayer()->GetState(), VIDEO_PLAYER_PLAYING);
                // The box steps when the test says; the player starts before the clock runs.
                ::KillTimer(box->m_hWnd, CVideoToolBox::kPlaybackTimer);
                runClock(0);
                runClock(moment.toStep);
                box->Step();
                const std::int64_t stepped = Red();
                runClock(moment.toStop);
                ClickPlay();
                EXPECT_FALSE(box->IsPlaying());
                const int shown = cursorFrame();
                EXPECT_TRUE(Shows(shown)) << "the cursor's frame " << shown << " (after the step " << stepped
                                          << " ns), shown " << std::hex << MiddleColour();
                EXPECT_EQ(Red(), Stamp(shown)) << "on its sample";
            }
            box->DestroyWindow();
            box.reset();
            frame->DestroyWindow();
            frame = nullptr;
            test::PumpMessages();
        }
    }

    // R on each frame's sample from the last of count frames back to the
    // first: the box shows that frame.
    void ExpectEachFrameWalkingBack(int count) {
        MakeBox(CSize(420, 360));
        for (int shown = count - 1; shown >= 0; --shown) {
            PlaceRed(Stamp(shown));
            box->UpdateVideoList(false);
            EXPECT_TRUE(Shows(shown)) << shown << std::hex << " shows " << MiddleColour();
        }
    }

    std::shared_ptr<media_test::ManualClock> m_clock = std::make_shared<media_test::ManualClock>();
    media_test::ClockScope m_clockScope{m_clock};
};

TEST_F(VideoBoxPlayers, TheSettingChoosesThePlayer) {
    MakeTrace();
    const struct {
        int setting;
        bool engine;  // the media-engine player, else the media-session player
    } cases[] = {{0, true}, {10, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        application.WriteProfileInt(L"Settings", L"ForceVideoToolboxPlayerVersion", c.setting);
        MakeBox();
        EXPECT_EQ(dynamic_cast<CVideoPlayer10*>(box->GetPlayer()) != nullptr, c.engine);
        EXPECT_EQ(dynamic_cast<CVideoPlayer7*>(box->GetPlayer()) != nullptr, !c.engine);
        box->DestroyWindow();
        box.reset();
        frame->DestroyWindow();
        frame = nullptr;
        test::PumpMessages();
    }
}

TEST_F(VideoBoxPlayers, TheVideoWindowShowsTheFrameAtTheRedCursor) {
    ExpectThirdFrame("video-box-third-frame.png");
}

TEST_F(VideoBoxPlayers, TheMediaSessionPlayerShowsTheSameFrame) {
    application.WriteProfileInt(L"Settings", L"ForceVideoToolboxPlayerVersion", 7);
    ExpectThirdFrame("video-box-third-frame-player7.png");
    EXPECT_NE(dynamic_cast<CVideoPlayer7*>(box->GetPlayer()), nullptr);
}

// R on a frame's sample of the 30-a-second video shows that frame, and,
// placed on a video not yet open, the first frame the box paints is the
// cursor's, never the file's first on the way.
TEST_F(VideoBoxPlayers, EachCursorShowsItsOwnFrameAndTheFirstFrameShownIsTheCursors) {
    ASSERT_NO_FATAL_FAILURE(WriteThirtyAFrameVideoAndTrace(30));
    MakeBox(CSize(420, 360));

    std::string log;
    {
        test::EnabledLogCategory videoLog(L"LogVideoEvents", m_folder.string());
        CapturedStandardError debugger;
        PlaceRed(Stamp(14) + kMs);
        box->UpdateVideoList(false);
        EXPECT_TRUE(Shows(14)) << "the first cursor, on a video not yet open";
        log = debugger.Text();
    }
    const std::size_t painted = log.find("Frame of ");
    ASSERT_NE(painted, std::string::npos) << log;
    EXPECT_EQ(log.substr(painted, 22), "Frame of 0.4670 s pain") << "the cursor's frame (467 ms in the file) first";

    for (const int frame : {2, 4, 5, 8, 1, 29, 26, 13, 0}) {
        SCOPED_TRACE(frame);
        PlaceRed(Stamp(frame));
        box->UpdateVideoList(false);
        EXPECT_TRUE(Shows(frame)) << std::hex << MiddleColour();
    }
}

// R on a frame, then where the trace has no video (the player closes its
// file, the placeholder shows), then back on another frame: the first
// picture seen after that is R's own frame, never the one shown before,
// with either player. A paint at once, before the player has a frame, shows
// the placeholder.
TEST_F(VideoBoxPlayers, TheFirstPictureAfterTheCursorComesBackIntoTheVideoIsItsOwn) {
    media_test::TestVideoOptions options;
    options.frames = 30;
    options.framesPerSecond = kRate;
    options.keyFrameInterval = 10;
    options.firstFrameTenths = 0;
    std::string error;
    ASSERT_TRUE(platform::media::testing::WriteTestVideo((m_folder / "back.mkv").string(), options, &error)) << error;
    Block block;
    for (int i = 0; i < options.frames; ++i) {
        block.frames.push_back({1, static_cast<double>(i) / kRate});
        block.stamps.push_back(Stamp(i));
    }
    block.frames.push_back({1, 0});
    block.stamps.push_back(Stamp(options.frames) | DM::kGapFlag);
    WriteVideoTrace("<VideoFileList><File>back.mkv</File></VideoFileList>", {block});
    constexpr int kBefore = 28;
    constexpr int kBack = 13;
    constexpr std::uint32_t kPlaceholderSeen = 0xFF000000;  // no pixel of a picture
    // What a person sees in the middle of the picture.
    const auto seen = [&] { return box->GetPlaceholder().IsWindowVisible() ? kPlaceholderSeen : MiddleColour(); };
    const auto isFrame = [](std::uint32_t colour, int frame) {
        return colour != kPlaceholderSeen && media_test::ColourNear(colour, platform::media::testing::TestFrameColour(frame));
    };
    for (const int setting : {0, 7}) {
        SCOPED_TRACE(setting == 7 ? "media session" : "media engine");
        application.WriteProfileInt(L"Settings", L"ForceVideoToolboxPlayerVersion", setting);
        MakeBox(CSize(420, 360));
        PlaceRed(Stamp(kBefore));
        box->UpdateVideoList(false);
        ASSERT_TRUE(Shows(kBefore));
        PlaceRed(Stamp(options.frames) + 10 * kMs);
        box->UpdateVideoList(false);
        box->GetVideoWindow().UpdateWindow();
        test::PumpMessages();
        EXPECT_FALSE(box->GetPlayer()->IsOpen());
        EXPECT_EQ(seen(), kPlaceholderSeen);

        PlaceRed(Stamp(kBack));
        box->UpdateVideoList(false);
        box->GetVideoWindow().UpdateWindow();
        EXPECT_EQ(seen(), kPlaceholderSeen) << "painted before the player has a frame: " << std::hex << seen();
        std::optional<std::uint32_t> firstPicture;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            const std::uint32_t now = seen();
            if (now != kPlaceholderSeen && !firstPicture)
                firstPicture = now;
            if (isFrame(now, kBack))
                break;
            test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(firstPicture.has_value());
        EXPECT_TRUE(isFrame(*firstPicture, kBack)) << "the first picture seen: " << std::hex << *firstPicture;
        box->DestroyWindow();
        box.reset();
        frame->DestroyWindow();
        frame = nullptr;
        test::PumpMessages();
    }
}

// Where the file stores frames out of order, R on each frame shows that
// frame, also on the frames just before each key frame, which come after it
// in the file: R walks back from the last frame, each step a seek.
TEST_F(VideoBoxPlayers, EachCursorShowsItsOwnFrameInMpeg4WithBFrames) {
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("mpeg4-b-frames.mp4", OutOfOrderMpeg4(30)));
    ExpectEachFrameWalkingBack(30);
}

TEST_F(VideoBoxPlayers, EachCursorShowsItsOwnFrameInH264WithGroupsThatStartOpen) {
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("h264-open-groups.mp4", OpenGroupsH264(30, 3)));
    ExpectEachFrameWalkingBack(30);
}

// H.264 whose groups start open, its last key frame (30) two frames before
// its end, as a cut's end may have it: R placed on each of its last frames
// from afar, then walking back, shows that frame with either player (FFmpeg's
// decoder, started at that key frame, dropped the frames after it at the end:
// the key frame stayed on screen).
TEST_F(VideoBoxPlayers, EachOfTheLastFramesAfterAKeyFrameNearTheEndShowsItself) {
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("h264-late-key-frame.mp4", OpenGroupsH264(33, 2)));
    constexpr int kAfar = 5;
    for (const int setting : {0, 7}) {
        SCOPED_TRACE(setting == 7 ? "media session" : "media engine");
        application.WriteProfileInt(L"Settings", L"ForceVideoToolboxPlayerVersion", setting);
        MakeBox(CSize(420, 360));
        for (const int shown : {kAfar, 32, kAfar, 31, kAfar, 30, 32, 31, 30, 29}) {
            PlaceRed(Stamp(shown));
            box->UpdateVideoList(false);
            EXPECT_TRUE(Shows(shown)) << shown << std::hex << " shows " << MiddleColour();
        }
        box->DestroyWindow();
        box.reset();
        frame->DestroyWindow();
        frame = nullptr;
        test::PumpMessages();
    }
}

// AVI keeps no presentation times: FFmpeg times its frames by the chunks
// they come out at, a frame late where frames are stored out of order, and
// libxvid's packed bitstream (a B-frame stored behind the frame after it, a
// placeholder in the next chunk) holds a frame back more. R on each frame
// shows that frame, walking back from the last.
TEST_F(VideoBoxPlayers, EachCursorShowsItsOwnFrameInAviWithBFrames) {
    media_test::TestVideoOptions options;
    options.frames = 30;
    options.container = "avi";
    options.bFrames = 2;
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("mpeg4-b-frames.avi", options));
    ExpectEachFrameWalkingBack(30);
}

TEST_F(VideoBoxPlayers, EachCursorShowsItsOwnFrameInAviWithPackedBFrames) {
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("xvid-packed.avi", PackedXvid(30), 30));
    ExpectEachFrameWalkingBack(30);
}

// An MP4 whose index comes first, cut after half its frames' data: R on a
// frame it holds shows that frame, R beyond shows the last one it holds
// (before, every cursor showed the first frame).
TEST_F(VideoBoxPlayers, EachCursorInAnMp4CutShortShowsTheFrameItHoldsThere) {
    media_test::TestVideoOptions options;
    options.frames = 30;
    options.container = "mp4";
    options.indexFirst = true;
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("cut.mp4", options));
    const std::string path = (m_folder / "cut.mp4").string();
    const std::string bytes = media_test::ReadBytes(path);
    const std::size_t data = bytes.find("mdat");
    ASSERT_NE(data, std::string::npos);
    std::filesystem::resize_file(path, data + (bytes.size() - data) / 2);
    // The frames the file holds, as the source reader reads them.
    int held = 0;
    {
        IMFSourceReader* reader = nullptr;
        ASSERT_EQ(MFCreateSourceReaderFromURL(platform::NativeToWide(path).c_str(), nullptr, &reader), S_OK);
        media_test::SelectRgb32(reader);
        for (;;) {
            DWORD flags = 0;
            LONGLONG time = 0;
            IMFSample* sample = nullptr;
            if (FAILED(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time, &sample)) ||
                !sample)
                break;
            sample->Release();
            EXPECT_EQ(std::llround(time * static_cast<double>(kRate) / 1e7), held) << "frame " << held << " held";
            ++held;
        }
        reader->Release();
    }
    ASSERT_GT(held, 5);
    ASSERT_LT(held, 25);
    MakeBox(CSize(420, 360));
    for (const int frame : {29, 25, held, held - 1, 3, held / 2, 20}) {
        const int shown = std::min(frame, held - 1);
        PlaceRed(Stamp(frame));
        box->UpdateVideoList(false);
        EXPECT_TRUE(Shows(shown)) << frame << " (" << held << " held)" << std::hex << " shows " << MiddleColour();
    }
}

// A video that cannot be shown says why in one line of the video log, with
// either player, also when R moves on within it: a codec the viewer does not
// decode, an MP4 cut before or in its index (which comes last), frames whose
// data is damaged.
TEST_F(VideoBoxPlayers, AVideoThatCannotBeShownSaysWhyInOneLine) {
    media_test::TestVideoOptions mpeg2;
    mpeg2.encoder = "mpeg2video";
    media_test::TestVideoOptions mp4;
    mp4.container = "mp4";
    media_test::TestVideoOptions damaged;
    damaged.rewriteFrame = [](int, std::vector<uint8_t>& bytes) { std::fill(bytes.begin(), bytes.end(), uint8_t{0}); };
    const struct {
        const char* file;
        media_test::TestVideoOptions options;
        int cut;  // 1: before its index, 2: in the middle of it
        const char* reason;
    } cases[] = {
        {"mpeg2.mkv", mpeg2, 0, "its video codec is not one the viewer decodes, or its frames are larger than it decodes"},
        {"index-last.mp4", mp4, 1, "its header or index cannot be read: the file is damaged or was cut short"},
        {"index-cut.mp4", mp4, 2, "its header or index cannot be read: the file is damaged or was cut short"},
        {"damaged.mkv", damaged, 0, "its frames cannot be decoded: the video data is damaged"},
    };
    // File k's two frames from k seconds on.
    std::string list = "<VideoFileList>";
    Block samples;
    for (std::size_t k = 1; k <= std::size(cases); ++k) {
        const auto& c = cases[k - 1];
        std::string error;
        const std::string path = File(c.file);
        ASSERT_TRUE(platform::media::testing::WriteTestVideo(path, c.options, &error)) << error;
        if (c.cut > 0) {
            const std::size_t size = std::filesystem::file_size(path);
            const std::size_t index = media_test::ReadBytes(path).find("moov") - 4;  // the box starts with its length
            ASSERT_LT(index, size);
            std::filesystem::resize_file(path, c.cut == 1 ? index : index + (size - index) / 2);
        }
        list += std::string("<File>") + c.file + "</File>";
        for (int frame = 0; frame < 2; ++frame) {
            samples.frames.push_back({static_cast<std::uint16_t>(k), frame / 10.0});
            samples.stamps.push_back(static_cast<std::int64_t>(k) * kSecond + frame * 100 * kMs);
        }
    }
    WriteVideoTrace(list + "</VideoFileList>", {samples});
    for (const int setting : {0, 7}) {
        application.WriteProfileInt(L"Settings", L"ForceVideoToolboxPlayerVersion", setting);
        RemoveRed();  // no file opens with the box
        MakeBox(CSize(420, 360));
        for (std::size_t k = 1; k <= std::size(cases); ++k) {
            const auto& c = cases[k - 1];
            SCOPED_TRACE(std::string(c.file) + (setting == 7 ? ", media session" : ", media engine"));
            // The log file, read while the program runs, as a person reads it.
            const std::filesystem::path logFolder = m_folder / ("log-" + std::to_string(setting) + "-" + c.file);
            std::filesystem::create_directory(logFolder);
            const auto failureLines = [&] {
                std::vector<std::string> lines;
                for (const auto& entry : std::filesystem::directory_iterator(logFolder)) {
                    std::ifstream file(entry.path());
                    for (std::string line; std::getline(file, line);)
                        if (line.find("cannot be shown") != std::string::npos)
                            lines.push_back(line.substr(line.find("The video file")));
                }
                return lines;
            };
            std::vector<std::string> lines;
            {
                test::EnabledLogCategory videoLog(L"LogVideoEvents", logFolder.string());
                PlaceRed(static_cast<std::int64_t>(k) * kSecond + 50 * kMs);
                box->UpdateVideoList(false);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (std::chrono::steady_clock::now() < until && failureLines().empty()) {
                    test::PumpMessages();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // The box tries the file again at the next move of R: no second line.
                PlaceRed(static_cast<std::int64_t>(k) * kSecond + 150 * kMs);
                box->UpdateVideoList(false);
                for (int i = 0; i < 50; ++i) {
                    test::PumpMessages();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                lines = failureLines();
            }
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("The video file \"" + File(c.file) + "\" cannot be shown: " + c.reason + " (0x", 0),
                      0u)
                << lines[0];
            EXPECT_FALSE(box->GetPlayer()->IsOpen());
        }
        box->DestroyWindow();
        box.reset();
        frame->DestroyWindow();
        frame = nullptr;
        test::PumpMessages();
    }
}

// Playing, the player shows frames after the box's last step until Play is
// let go; at rest the picture is the red cursor's frame, with either player,
// wherever the stop falls between the steps and the frames (also just past
// the middle of a frame).
TEST_F(VideoBoxPlayers, AfterStopThePictureIsTheRedCursorsFrame) {
    ASSERT_NO_FATAL_FAILURE(WriteThirtyAFrameVideoAndTrace(kStopFrames));
    ExpectStopsOnTheRedCursorsFrame();
}

// The same where the file stores frames out of order: the stops fall on
// frames just before key frames too, which follow them in the file.
TEST_F(VideoBoxPlayers, AfterStopThePictureIsTheRedCursorsFrameInMpeg4WithBFrames) {
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("mpeg4-b-frames.mp4", OutOfOrderMpeg4(kStopFrames)));
    ExpectStopsOnTheRedCursorsFrame();
}

// The same in AVI, whose frames FFmpeg times by their chunks, with B-frames
// packed or not.
TEST_F(VideoBoxPlayers, AfterStopThePictureIsTheRedCursorsFrameInAviWithBFrames) {
    media_test::TestVideoOptions options;
    options.frames = kStopFrames;
    options.container = "avi";
    options.bFrames = 2;
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("mpeg4-b-frames.avi", options));
    ExpectStopsOnTheRedCursorsFrame();
}

TEST_F(VideoBoxPlayers, AfterStopThePictureIsTheRedCursorsFrameInAviWithPackedBFrames) {
    ASSERT_NO_FATAL_FAILURE(WriteVideoAndTrace("xvid-packed.avi", PackedXvid(kStopFrames), kStopFrames));
    ExpectStopsOnTheRedCursorsFrame();
}

// The demonstration trace that the trace generator writes: the camera's
// video beside it plays in the box, the frame at the red cursor shown whole
// (colour bars over the top, the progress line along the bottom).
TEST_F(VideoBoxPlayers, TheDemonstrationsCameraShowsTheFrameAtTheRedCursor) {
    tools::TraceGeneratorOptions options;
    options.sources = 1;
    options.numericSignals = 1;
    options.samplesPerSignal = 100;
    options.demo = true;
    ASSERT_EQ(tools::GenerateTrace(Path(), options), DM::StorageResult::Ok);
    ASSERT_EQ(m_trace.Open(Path().c_str(), false, true), DM::StorageResult::Ok);
    DM::Source* source = m_trace.GetSource(0);
    std::uint32_t camera = 0;
    while (camera < source->GetSignalCount() &&
           (source->GetSignal(camera) == nullptr || source->GetSignal(camera)->GetType() != tools::kVideoTypeId))
        ++camera;
    ASSERT_LT(camera, source->GetSignalCount());
    const std::int64_t start = source->GetSignal(camera)->GetMinTime();
    doc::Signal* video = &Make(0, camera);
    video->SetVisible(true);
    document.GetSignals().push_back(video);
    document.SetPathName(Path().c_str(), FALSE);
    document.SetStartTime(start);
    document.SetEndTime(start + 10 * kSecond);

    constexpr int kShown = 100;  // the frame at the cursor
    MakeBox(CSize(420, 360));
    PlaceRed(start + kShown * kSecond / tools::kDemoVideoFramesPerSecond + kMs);
    ASSERT_NO_FATAL_FAILURE(ShowTheFrameAtRed("video-box-demonstration-camera.png"));

    // The 4:3 picture as large as the window holds it, in the middle.
    CRect window;
    box->GetVideoWindow().GetClientRect(&window);
    const double scale = std::min(window.Width() / double{tools::kDemoVideoWidth},
                                  window.Height() / double{tools::kDemoVideoHeight});
    const double left = (window.Width() - tools::kDemoVideoWidth * scale) / 2;
    const double top = (window.Height() - tools::kDemoVideoHeight * scale) / 2;
    const auto shown = [&](int x, int y) {  // the window's pixel at a place of the picture
        const COLORREF pixel = platform::GetWindowPixel(box->GetVideoWindow().m_hWnd, static_cast<int>(left + x * scale),
                                                        static_cast<int>(top + y * scale));
        return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
    };
    // The middle of each bar: the bars of this frame have moved by whole bars.
    constexpr int kBarWidth = tools::kDemoVideoWidth / 8;
    for (int x = kBarWidth / 2; x < tools::kDemoVideoWidth; x += kBarWidth)
        EXPECT_TRUE(media_test::ColourNear(shown(x, 10), tools::DemoVideoBarColour(kShown, x)))
            << x << " " << std::hex << shown(x, 10);
    const int progress = tools::kDemoVideoWidth * (kShown + 1) / tools::kDemoVideoFrames;
    EXPECT_TRUE(media_test::ColourNear(shown(progress - 20, tools::kDemoVideoHeight - 6), 0xFFFFFF));
    EXPECT_TRUE(media_test::ColourNear(shown(progress + 20, tools::kDemoVideoHeight - 6), 0x000000));
}

}  // namespace
}  // namespace video_tool_box_test
