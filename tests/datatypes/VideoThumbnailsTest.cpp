// The video row as render tasks draw it: the frame reader's states through a
// fake source reader (busy, ready, failed), thumbnail geometry on the
// recording renderer, a close in the middle of a decode, a reader letting its
// decoder go while idle, two tasks on one signal, and a real video written
// through the media back-end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datatypes/CVideoGraph.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/media/testing/test_video.h"
#include "tests/datatypes/VideoFakeSourceReader.h"
#include "tests/support/RecordingRenderer.h"

namespace video_thumbnails_test {

namespace {

namespace fs = std::filesystem;
using common::renderer::PointF;
using common::renderer::RectI;
using test::FakeVideo;
using test::FakeVideoLog;

constexpr RectI kArea{0, 0, 1000, 150};
// One pixel per 10 ms.
constexpr double kScale = 1e-7;
constexpr std::int64_t kMillisecond = 1000000;

// The first and last pixel of every frame stretched, read from its bitmap.
class FrameCapturingRenderer : public test::RecordingRenderer {
public:
    using RecordingRenderer::StretchDib;
    void StretchDib(int x, int y, int width, int height, const BITMAPINFO* info, const void* bits) override {
        const BITMAPINFOHEADER& header = info->bmiHeader;
        const auto* pixels = static_cast<const std::uint8_t*>(bits);
        const size_t count = static_cast<size_t>(header.biWidth) * std::abs(header.biHeight);
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, pixels, 4);
        std::memcpy(&last, pixels + (count - 1) * 4, 4);  // past the end under ASan if the buffer is short
        firstPixels.push_back(first);
        lastPixels.push_back(last);
        RecordingRenderer::StretchDib(x, y, width, height, info, bits);
    }
    std::vector<std::uint32_t> firstPixels;
    std::vector<std::uint32_t> lastPixels;
};

struct Sample {
    std::int64_t timeMs;
    std::uint16_t file;
    double videoSeconds;
};

// A block of VIDEO samples with its count + 1 time stamps.
struct Block {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int64_t> times;
    int Count() const { return static_cast<int>(times.size()) - 1; }
};

Block MakeBlock(const std::vector<Sample>& samples, std::int64_t endMs) {
    Block block;
    for (const Sample& s : samples) {
        std::uint8_t bytes[10];
        std::memcpy(bytes, &s.file, 2);
        std::memcpy(bytes + 2, &s.videoSeconds, 8);
        block.bytes.insert(block.bytes.end(), bytes, bytes + 10);
        block.times.push_back(s.timeMs * kMillisecond);
    }
    block.times.push_back(endMs * kMillisecond);
    return block;
}

bool Busy(int state) { return state == CVideoFrameReader::kOpening || state == CVideoFrameReader::kFrameRequested; }

// Waits for the reader thread to finish what it was asked; the wait ends on
// the thread's own progress, never on a clock.
void WaitWhileBusy(CVideoFrameReader& reader) {
    while (Busy(reader.GetState()))
        std::this_thread::yield();
}

class VideoRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-video-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        for (const char* name : {"a.mp4", "b.mp4"})
            std::ofstream(m_folder / name) << "x";
        m_metaData = DM::XmlString::XmlStringFromText("<VideoFileList>"
                                                      "<File firstFrameTime=\"12.5\">a.mp4</File>"
                                                      "<File>b.mp4</File>"
                                                      "<File>missing.mp4</File>"
                                                      "<File writing=\"1\">a.mp4</File>"
                                                      "</VideoFileList>",
                                                      true);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::unique_ptr<CVideoGraph> MakeGraph(const FakeVideo& video = FakeVideo()) {
        return std::make_unique<CVideoGraph>(nullptr, test::FakeOpener(video, m_log));
    }
    void* Begin(CVideoGraph& graph, test::RecordingRenderer& renderer, RectI area = kArea) {
        const CString trace((m_folder / "trace.ovtrace").string().c_str());
        return graph.BeginDrawing(&renderer, &renderer, area, 0, 0, kScale, false, trace, &m_metaData);
    }
    // Calls DrawSamples as a render task does until the block is done.
    static int DrawUntilDone(CVideoGraph& graph, test::RecordingRenderer& renderer, void* state, const Block& block) {
        for (;;) {
            const int result = graph.DrawSamples(&renderer, &renderer, state, 0, block.bytes.data(),
                                                 block.times.data(), block.Count());
            if (result != 0)
                return result;
            WaitWhileBusy(graph.GetFrameReader());
        }
    }
    std::unique_ptr<CVideoGraph> GraphDecodingAtTheGate(bool mediaSource);
    std::vector<std::vector<double>> Numbers(const test::RecordingRenderer& renderer, const std::string& operation) {
        std::vector<std::vector<double>> numbers;
        for (const test::RecordedCall& call : renderer.Calls(operation))
            numbers.push_back(call.numbers);
        return numbers;
    }

    fs::path m_folder;
    DM::XmlString m_metaData{false};
    std::shared_ptr<FakeVideoLog> m_log = std::make_shared<FakeVideoLog>();
};

TEST_F(VideoRowTest, BusyReaderDrawsNothingAndAsksAgainThenTheFrameFillsA16To9Box) {
    // The open stops at its first read until the gate opens.
    m_log->gateFromRead = 1;
    auto graph = MakeGraph();  // 160 x 90: 16:9
    FrameCapturingRenderer renderer;
    void* state = Begin(*graph, renderer);
    // file 1 starts at 12.5 s on the samples' scale: 20 s is 7.5 s into it.
    const Block block = MakeBlock({{100, 1, 20.0}}, 200);

    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(graph->DrawSamples(&renderer, &renderer, state, 0, block.bytes.data(), block.times.data(), 1), 0);
        EXPECT_EQ(graph->GetFrameReader().GetState(), CVideoFrameReader::kOpening);
    }
    EXPECT_TRUE(renderer.Calls("FillRect").empty());
    EXPECT_TRUE(renderer.Calls("FillPolygon").empty());

    m_log->OpenGate();
    EXPECT_EQ(DrawUntilDone(*graph, renderer, state, block), 1);
    graph->EndDrawing(state);

    EXPECT_EQ(m_log->Seeks(), std::vector<LONGLONG>{75000000});
    // x = 100 ms at 10 ms a pixel; 150 - 6 = 144 high, 144 x 16 / 9 = 256 wide.
    EXPECT_EQ(Numbers(renderer, "FillRect"), (std::vector<std::vector<double>>{{10, 0, 256, 144}}));
    EXPECT_EQ(Numbers(renderer, "StretchDib"), (std::vector<std::vector<double>>{{14, 4, 248, 136, 160, 90}}));
    ASSERT_EQ(renderer.Calls("FillPolygon").size(), 1u);
    EXPECT_EQ(renderer.Calls("FillPolygon")[0].points,
              (std::vector<PointF>{{10, 144}, {17, 144}, {11, 150}, {10, 150}}));
    EXPECT_EQ(renderer.firstPixels, std::vector<std::uint32_t>{FakeVideo::Colour(75)});
}

TEST_F(VideoRowTest, FilesThatCannotBeShownGiveTheFailureBoxAt4To3) {
    // A missing file, a file still being written, numbers the list lacks: the
    // box says so, 144 x 1.333 = 191 wide, also after another file was open.
    struct Case {
        std::uint16_t file;
        const char* what;
    };
    const Case cases[] = {{3, "missing"}, {4, "writing"}, {0, "number 0"}, {9, "beyond the list"}};
    for (const Case& c : cases) {
        auto graph = MakeGraph();
        test::RecordingRenderer renderer;
        void* state = Begin(*graph, renderer);
        EXPECT_EQ(DrawUntilDone(*graph, renderer, state, MakeBlock({{0, 2, 0.5}}, 100)), 1) << c.what;
        ASSERT_EQ(renderer.Calls("StretchDib").size(), 1u) << c.what;
        graph->EndDrawing(state);

        renderer.ClearCalls();
        state = Begin(*graph, renderer);
        EXPECT_EQ(DrawUntilDone(*graph, renderer, state, MakeBlock({{0, c.file, 0.5}}, 100)), 1) << c.what;
        graph->EndDrawing(state);
        EXPECT_TRUE(renderer.Calls("StretchDib").empty()) << c.what;
        EXPECT_EQ(Numbers(renderer, "FillRect"), (std::vector<std::vector<double>>{{0, 0, 191, 144}})) << c.what;
        const std::vector<test::RecordedCall> texts = renderer.Calls("DrawText");
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0].text, L"Failed to open\nvideo file.");
        EXPECT_EQ(texts[0].numbers, (std::vector<double>{4, 4, 183, 136, 1, 1}));
        EXPECT_EQ(texts[0].colors, std::vector<common::renderer::Color>{common::renderer::Color(0x7F7F7F)});
        EXPECT_EQ(graph->GetFrameReader().GetState(), CVideoFrameReader::kIdle) << c.what;
    }
}

TEST_F(VideoRowTest, CloseSamplesShowFlagsAndBarsAndTheRowEndsPastTheArea) {
    auto graph = MakeGraph();
    test::RecordingRenderer renderer;
    void* state = Begin(*graph, renderer);
    // x = 0, 50, 100, then 600; the last sample lies past the area's right edge.
    const Block block = MakeBlock({{0, 2, 0.0}, {500, 2, 0.1}, {1000, 2, 0.2}, {6000, 2, 0.6}, {20000, 2, 0.7}},
                                  21000);
    EXPECT_EQ(DrawUntilDone(*graph, renderer, state, block), 3);
    graph->EndDrawing(state);

    EXPECT_EQ(Numbers(renderer, "FillRect"), (std::vector<std::vector<double>>{
                                                 {0, 0, 256, 144},     // thumbnail at 0
                                                 {50, 0, 57, 144},     // bar from 50, cut at 100 + 7
                                                 {100, 0, 256, 144},   // bar from 100, its full width
                                                 {600, 0, 256, 144},   // thumbnail at 600
                                             }));
    EXPECT_EQ(Numbers(renderer, "StretchDib"),
              (std::vector<std::vector<double>>{{4, 4, 248, 136, 160, 90}, {604, 4, 248, 136, 160, 90}}));
    EXPECT_EQ(renderer.Calls("FillPolygon").size(), 4u);
    // Each thumbnail is kept out of the clip; later calls keep the row up to
    // the last one out again.
    const std::vector<std::vector<double>> excluded = Numbers(renderer, "ExcludeClip");
    const std::vector<double> first{0, 0, 256, 144};
    const std::vector<double> last{600, 0, 856, 144};
    EXPECT_EQ(std::count(excluded.begin(), excluded.end(), last), 1);
    for (const std::vector<double>& rect : excluded)
        EXPECT_TRUE(rect == first || rect == last);
}

TEST_F(VideoRowTest, AnImplausibleFormatFailsTheOpenAndAShortFrameFailsTheRead) {
    struct Case {
        FakeVideo video;
        int stateAfterOpen;
        const char* what;
    };
    FakeVideo zeroWidth;
    zeroWidth.width = 0;
    FakeVideo zeroHeight;
    zeroHeight.height = 0;
    FakeVideo huge;
    huge.width = 100000;
    FakeVideo squeezed;  // a pixel aspect that makes the frame 16000 times wider than high
    squeezed.aspectNumerator = 9000;
    squeezed.aspectDenominator = 1;
    FakeVideo fine;
    const Case cases[] = {
        {zeroWidth, CVideoFrameReader::kIdle, "zero width"},
        {zeroHeight, CVideoFrameReader::kIdle, "zero height"},
        {huge, CVideoFrameReader::kIdle, "huge"},
        {squeezed, CVideoFrameReader::kIdle, "squeezed"},
        {fine, CVideoFrameReader::kOpen, "fine"},
    };
    const CString path((m_folder / "a.mp4").string().c_str());
    for (const Case& c : cases) {
        CVideoFrameReader reader(test::FakeOpener(c.video, m_log));
        std::uint64_t generation = 0;
        ASSERT_EQ(reader.Open(path, &generation), S_OK);
        WaitWhileBusy(reader);
        EXPECT_EQ(reader.GetState(), c.stateAfterOpen) << c.what;
        EXPECT_EQ(reader.GetView(nullptr).aspect, c.stateAfterOpen == CVideoFrameReader::kIdle ? 1.333 : 160.0 / 90)
            << c.what;
    }

    FakeVideo shortFrames;
    shortFrames.bufferLength = 160 * 90 * 4 - 4;
    CVideoFrameReader reader(test::FakeOpener(shortFrames, m_log));
    std::uint64_t generation = 0;
    ASSERT_EQ(reader.Open(path, &generation), S_OK);
    WaitWhileBusy(reader);
    const int requester = 0;
    ASSERT_EQ(reader.RequestFrame(0, false, 0, &requester, generation), S_OK);
    WaitWhileBusy(reader);
    EXPECT_EQ(reader.GetState(), CVideoFrameReader::kOpen);
    EXPECT_EQ(reader.GetLastResult(), E_UNEXPECTED);

    // Drawn, such a frame gives the box once instead of being asked for on
    // every pass for ever.
    auto graph = MakeGraph(shortFrames);
    test::RecordingRenderer renderer;
    void* state = Begin(*graph, renderer);
    EXPECT_EQ(DrawUntilDone(*graph, renderer, state, MakeBlock({{0, 2, 0.5}}, 100)), 1);
    graph->EndDrawing(state);
    EXPECT_TRUE(renderer.Calls("StretchDib").empty());
    EXPECT_EQ(renderer.Calls("DrawText").size(), 1u);
    EXPECT_EQ(Numbers(renderer, "FillRect"), (std::vector<std::vector<double>>{{0, 0, 256, 144}}));
}

TEST_F(VideoRowTest, OnlyLocalRegularFilesReachTheSourceReader) {
    fs::create_directories(m_folder / "folder");
    const std::string cases[] = {"", (m_folder / "folder").string(), "/dev/zero", (m_folder / "nothing.mp4").string()};
    for (const std::string& path : cases) {
        CVideoFrameReader reader(test::FakeOpener(FakeVideo(), m_log));
        std::uint64_t generation = 0;
        ASSERT_EQ(reader.Open(CString(path.c_str()), &generation), S_OK);
        WaitWhileBusy(reader);
        EXPECT_EQ(reader.GetState(), CVideoFrameReader::kIdle) << path;
        EXPECT_EQ(reader.GetLastResult(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << path;
    }
    EXPECT_TRUE(m_log->Events().empty());
}

// A graph whose reader thread stands at the gate in the middle of a decode:
// the open reads once; the frame at 4.9 s needs 50 reads from the key frame
// at 0, and the second of them waits.
std::unique_ptr<CVideoGraph> VideoRowTest::GraphDecodingAtTheGate(bool mediaSource) {
    m_log->gateFromRead = 3;
    FakeVideo video;
    video.keyFrameInterval = 50;
    video.mediaSource = mediaSource;
    auto graph = MakeGraph(video);
    CVideoFrameReader& reader = graph->GetFrameReader();
    std::uint64_t generation = 0;
    EXPECT_EQ(reader.Open(CString((m_folder / "a.mp4").string().c_str()), &generation), S_OK);
    WaitWhileBusy(reader);
    static const int requester = 0;
    EXPECT_EQ(reader.RequestFrame(49000000, false, 0, &requester, generation), S_OK);
    m_log->WaitAtGate();
    return graph;
}

TEST_F(VideoRowTest, CloseDuringADecodeInterruptsItAndWaitsForTheThread) {
    auto graph = GraphDecodingAtTheGate(false);
    CVideoFrameReader& reader = graph->GetFrameReader();

    std::thread closer([&] { reader.Close(); });
    while (!reader.IsClosing())
        std::this_thread::yield();
    m_log->OpenGate();
    closer.join();

    const std::vector<std::string> events = m_log->Events();
    // The decode in progress finished before anything was freed, and no
    // further sample was read after the close.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "released");
    EXPECT_EQ(std::count(events.begin(), events.end(), "read"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "read-end"), 3);
}

TEST_F(VideoRowTest, CloseStopsTheReadInProgressThroughTheMediaSource) {
    // As above, but the source reader offers its media source: the read at
    // the gate ends because Close shuts the source down, and the test never
    // opens the gate.
    auto graph = GraphDecodingAtTheGate(true);
    CVideoFrameReader& reader = graph->GetFrameReader();

    std::thread closer([&] { reader.Close(); });
    const bool shutDown = m_log->WaitFor("shutdown");
    if (!shutDown)
        m_log->OpenGate();  // let the thread end so the test fails instead of hanging
    closer.join();

    EXPECT_TRUE(shutDown);
    EXPECT_EQ(m_log->Events(), (std::vector<std::string>{"open " + (m_folder / "a.mp4").string(), "read",
                                                        "read-end", "read", "read-end", "read", "shutdown",
                                                        "read-end", "released"}));
    EXPECT_EQ(reader.GetLastResult(), MF_E_SHUTDOWN);
}

TEST_F(VideoRowTest, FramesGoOnlyToTheTaskThatAskedAndStayUntouchedWhileLent) {
    auto graph = MakeGraph();
    CVideoFrameReader& reader = graph->GetFrameReader();
    std::uint64_t generation = 0;
    ASSERT_EQ(reader.Open(CString((m_folder / "a.mp4").string().c_str()), &generation), S_OK);
    WaitWhileBusy(reader);
    const int first = 0;
    const int second = 0;
    ASSERT_EQ(reader.RequestFrame(2000000, false, 0, &first, generation), S_OK);
    EXPECT_EQ(reader.RequestFrame(3000000, false, 0, &second, generation), MF_E_INVALIDREQUEST);
    WaitWhileBusy(reader);
    ASSERT_EQ(reader.GetState(), CVideoFrameReader::kFrameReady);

    const BITMAPINFO* frame = nullptr;
    const void* pixels = nullptr;
    EXPECT_EQ(reader.GetView(&second).state, CVideoFrameReader::kFrameRequested);
    EXPECT_EQ(reader.TakeFrame(&frame, &pixels, &second), MF_E_INVALIDREQUEST);
    EXPECT_EQ(reader.RequestFrame(3000000, false, 0, &second, generation), MF_E_INVALIDREQUEST);
    std::uint64_t otherGeneration = 0;
    EXPECT_EQ(reader.Open(CString((m_folder / "b.mp4").string().c_str()), &otherGeneration), MF_E_INVALIDREQUEST);
    EXPECT_EQ(reader.TakeFrame(nullptr, &pixels, &first), E_POINTER);

    ASSERT_EQ(reader.TakeFrame(&frame, &pixels, &first), S_OK);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, pixels, 4);
    EXPECT_EQ(pixel, FakeVideo::Colour(2));
    // Lent: neither a read nor an open may touch the buffer.
    EXPECT_EQ(reader.RequestFrame(3000000, false, 0, &second, generation), MF_E_INVALIDREQUEST);
    EXPECT_EQ(reader.Open(CString((m_folder / "b.mp4").string().c_str()), &otherGeneration), MF_E_INVALIDREQUEST);
    reader.ReturnFrame(&first);
    EXPECT_EQ(reader.RequestFrame(3000000, false, 0, &second, generation), S_OK);
    WaitWhileBusy(reader);

    // A task that ends leaves its frame to nobody.
    reader.Abandon(&second);
    EXPECT_EQ(reader.GetState(), CVideoFrameReader::kOpen);
    EXPECT_EQ(reader.RequestFrame(4000000, false, 0, &first, generation), S_OK);
    WaitWhileBusy(reader);
    ASSERT_EQ(reader.TakeFrame(&frame, &pixels, &first), S_OK);
    reader.ReturnFrame(&first);

    // A file opened for one task stays until that task asked for its frame.
    const CString a((m_folder / "a.mp4").string().c_str());
    const CString b((m_folder / "b.mp4").string().c_str());
    ASSERT_EQ(reader.Open(b, &otherGeneration, &second), S_OK);
    WaitWhileBusy(reader);
    EXPECT_EQ(reader.Open(a, &generation, &first), MF_E_INVALIDREQUEST);
    ASSERT_EQ(reader.RequestFrame(0, false, 0, &second, otherGeneration), S_OK);
    WaitWhileBusy(reader);
    ASSERT_EQ(reader.TakeFrame(&frame, &pixels, &second), S_OK);
    reader.ReturnFrame(&second);
    EXPECT_EQ(reader.Open(a, &generation, &first), S_OK);
    EXPECT_NE(generation, otherGeneration);
}

TEST_F(VideoRowTest, AReadHoldsOneSampleAtATimeAndAFramePastTheLastIsTheLast) {
    // A key frame every 10 frames: a read goes from the key frame to the
    // frame asked for, letting each sample go when the next arrives, so that
    // the decoder converts them all into one buffer. Past the last frame's
    // time (9.9 s, the file ending at 10 s) the last frame is shown.
    FakeVideo video;
    video.keyFrameInterval = 10;
    CVideoFrameReader reader(test::FakeOpener(video, m_log));
    std::uint64_t generation = 0;
    ASSERT_EQ(reader.Open(CString((m_folder / "a.mp4").string().c_str()), &generation), S_OK);
    WaitWhileBusy(reader);
    const struct {
        LONGLONG position;  // 100-ns
        int frame;
        int mostLiveSamples;
        const char* what;
    } cases[] = {
        {17 * 1000000, 17, 1, "frame 17, from the key frame 10"},
        {99 * 1000000 + 500000, 99, 2, "past the last frame"},
    };
    const int requester = 0;
    for (const auto& c : cases) {
        {
            std::lock_guard lock(m_log->mutex);
            m_log->mostLiveSamples = m_log->liveSamples;
        }
        ASSERT_EQ(reader.RequestFrame(c.position, false, 0, &requester, generation), S_OK) << c.what;
        WaitWhileBusy(reader);
        const BITMAPINFO* header = nullptr;
        const void* pixels = nullptr;
        ASSERT_EQ(reader.TakeFrame(&header, &pixels, &requester), S_OK) << c.what;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, pixels, 4);
        EXPECT_EQ(pixel, FakeVideo::Colour(c.frame)) << c.what;
        reader.ReturnFrame(&requester);
        std::lock_guard lock(m_log->mutex);
        EXPECT_EQ(m_log->mostLiveSamples, c.mostLiveSamples) << c.what;
    }
}

TEST_F(VideoRowTest, AnIdleReaderLetsItsDecoderGoAndOpensTheFileAgainForTheNextFrame) {
    // Idle after 1 ms: the source reader goes once nobody asks, and each
    // request opens the file again, keeping its format; a file gone in
    // between fails that request only.
    const fs::path file = m_folder / "a.mp4";
    CVideoFrameReader reader(test::FakeOpener(FakeVideo(), m_log), 1);
    std::uint64_t generation = 0;
    ASSERT_EQ(reader.Open(CString(file.string().c_str()), &generation), S_OK);
    WaitWhileBusy(reader);
    const int requester = 0;
    auto count = [&](const std::string& event) {
        const std::vector<std::string> events = m_log->Events();
        return std::count(events.begin(), events.end(), event);
    };
    const std::string opened = "open " + file.string();
    // The frame's colour, 0 when the request failed.
    auto frameAt = [&](int frame) -> std::uint32_t {
        {
            // Every source reader opened so far has gone (a fuse, not a clock).
            std::unique_lock lock(m_log->mutex);
            EXPECT_TRUE(m_log->changed.wait_for(lock, std::chrono::seconds(60), [&] {
                const auto& e = m_log->events;
                return std::count(e.begin(), e.end(), opened) == std::count(e.begin(), e.end(), "released");
            })) << frame;
        }
        const auto opensBefore = count(opened);
        if (reader.RequestFrame(frame * 1000000LL, false, 0, &requester, generation) != S_OK)
            return 0;
        WaitWhileBusy(reader);
        const BITMAPINFO* header = nullptr;
        const void* pixels = nullptr;
        if (reader.TakeFrame(&header, &pixels, &requester) != S_OK)
            return 0;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, pixels, 4);
        reader.ReturnFrame(&requester);
        EXPECT_EQ(count(opened), opensBefore + 1) << frame;
        return pixel;
    };
    EXPECT_EQ(frameAt(17), FakeVideo::Colour(17));
    EXPECT_EQ(frameAt(42), FakeVideo::Colour(42));
    EXPECT_EQ(reader.GetView(&requester).aspect, 160.0 / 90);

    fs::remove(file);
    EXPECT_EQ(frameAt(5), 0u);
    EXPECT_EQ(reader.GetState(), CVideoFrameReader::kOpen);
    EXPECT_EQ(reader.GetLastResult(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    std::ofstream(file) << "x";
    EXPECT_EQ(frameAt(6), FakeVideo::Colour(6));
}

// While the Video box plays a video of large frames, its decoder comes
// first: the reader's opens and reads are refused, the reader lets its
// source reader go and tries again until its turn comes, and the row gets
// its frame then, not a failure.
TEST_F(VideoRowTest, AReaderPutOffByAPlayersDecoderTriesAgainUntilItsTurn) {
    const fs::path file = m_folder / "a.mp4";
    const std::string opened = "open " + file.string();
    m_log->busyOpens = 2;
    m_log->busyRead = 2;  // the first read is the opening's
    CVideoFrameReader reader(test::FakeOpener(FakeVideo(), m_log));
    const int requester = 0;
    // Waits as WaitWhileBusy does; true when the reader said it waited for
    // its turn meanwhile (it does for a quarter of a second each time).
    auto waitedForTurn = [&] {
        bool waited = false;
        while (Busy(reader.GetState()))
            waited = reader.GetView(&requester).waitingForTurn || waited;
        return waited;
    };
    std::uint64_t generation = 0;
    ASSERT_EQ(reader.Open(CString(file.string().c_str()), &generation), S_OK);
    EXPECT_TRUE(waitedForTurn());
    ASSERT_EQ(reader.GetState(), CVideoFrameReader::kOpen);
    EXPECT_FALSE(reader.GetView(&requester).waitingForTurn);
    ASSERT_EQ(reader.RequestFrame(7 * 1000000LL, false, 0, &requester, generation), S_OK);
    EXPECT_TRUE(waitedForTurn());
    ASSERT_EQ(reader.GetState(), CVideoFrameReader::kFrameReady);
    EXPECT_FALSE(reader.GetView(&requester).waitingForTurn);
    const BITMAPINFO* header = nullptr;
    const void* pixels = nullptr;
    ASSERT_EQ(reader.TakeFrame(&header, &pixels, &requester), S_OK);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, pixels, 4);
    reader.ReturnFrame(&requester);
    EXPECT_EQ(pixel, FakeVideo::Colour(7));
    const std::vector<std::string> events = m_log->Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), opened), 4) << "two refused opens, the open, the read's";
    EXPECT_EQ(std::count(events.begin(), events.end(), "released"), 1) << "the refused read's source reader";
}

TEST_F(VideoRowTest, TwoTasksOnOneSignalEachDrawTheirOwnFrames) {
    // Two tasks on file 1, then one of them on file 2: they take turns on
    // the one reader, and each thumbnail shows its own frame of its own file.
    auto graph = MakeGraph();
    FrameCapturingRenderer first;
    FrameCapturingRenderer second;
    void* firstState = Begin(*graph, first);
    void* secondState = Begin(*graph, second);
    const Block firstBlock = MakeBlock({{0, 1, 12.7}, {5000, 1, 13.0}}, 9000);   // 0.2 s and 0.5 s into a.mp4
    const Block secondBlock = MakeBlock({{0, 1, 12.8}, {5000, 2, 0.8}}, 9000);   // 0.3 s into a.mp4, 0.8 s into b.mp4
    int firstResult = 0;
    int secondResult = 0;
    while (firstResult == 0 || secondResult == 0) {
        if (secondResult == 0)
            secondResult = graph->DrawSamples(&second, &second, secondState, 0, secondBlock.bytes.data(),
                                              secondBlock.times.data(), secondBlock.Count());
        if (firstResult == 0)
            firstResult = graph->DrawSamples(&first, &first, firstState, 0, firstBlock.bytes.data(),
                                             firstBlock.times.data(), firstBlock.Count());
        std::this_thread::yield();
    }
    graph->EndDrawing(firstState);
    graph->EndDrawing(secondState);
    EXPECT_EQ(first.firstPixels, (std::vector<std::uint32_t>{FakeVideo::Colour(2), FakeVideo::Colour(5)}));
    EXPECT_EQ(second.firstPixels,
              (std::vector<std::uint32_t>{FakeVideo::Colour(3), FakeVideo::Colour(8, test::kSecondFileColourBase)}));
    EXPECT_EQ(first.lastPixels, first.firstPixels);
    EXPECT_EQ(second.lastPixels, second.firstPixels);
}

// Within a few steps of each channel: the encoder is lossy.
bool NearColour(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > 12 || difference < -12)
            return false;
    }
    return true;
}

TEST_F(VideoRowTest, ARealVideoDrawsItsFramesAsThumbnails) {
    GraphEx_Init();
    ASSERT_TRUE(GraphEx_IsMediaFoundationUsable());
    platform::media::testing::TestVideoOptions options;
    options.width = 64;
    options.height = 36;
    options.aspectNumerator = 1;
    options.aspectDenominator = 1;
    options.frames = 10;  // 10 a second from 2.0 s
    std::string error;
    ASSERT_TRUE(platform::media::testing::WriteTestVideo((m_folder / "b.mp4").string(), options, &error)) << error;

    {
        CVideoGraph graph;  // the program's source reader
        FrameCapturingRenderer renderer;
        void* state = Begin(graph, renderer);
        // File 2 has no first frame time: positions are the file's own.
        const Block block = MakeBlock({{0, 2, 2.3}, {5000, 2, 2.8}}, 9000);
        EXPECT_EQ(DrawUntilDone(graph, renderer, state, block), 1);
        graph.EndDrawing(state);
        EXPECT_EQ(Numbers(renderer, "StretchDib"),
                  (std::vector<std::vector<double>>{{4, 4, 248, 136, 64, 36}, {504, 4, 248, 136, 64, 36}}));
        ASSERT_EQ(renderer.firstPixels.size(), 2u);
        EXPECT_TRUE(NearColour(renderer.firstPixels[0], platform::media::testing::TestFrameColour(3)))
            << std::hex << renderer.firstPixels[0];
        EXPECT_TRUE(NearColour(renderer.firstPixels[1], platform::media::testing::TestFrameColour(8)))
            << std::hex << renderer.firstPixels[1];
    }
    GraphEx_Exit();
}

}  // namespace

}  // namespace video_thumbnails_test
