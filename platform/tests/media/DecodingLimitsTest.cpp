// What a video may cost before it is refused: damaged and forged files whose
// frames claim far more pixels than their header, decoded in a process of
// their own under a cap on its address space (RLIMIT_AS), and the codecs a
// recorded video uses as the only ones decoded.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "MediaFiles.h"
#include "platform/media/internal/video_decoder.h"
#include "tests/support/TestProcess.h"

namespace platform_decoding_limits_test {
namespace {

using namespace media_test;
using platform::media::VideoDecoder;
using platform::media::VideoFrame;

constexpr char kFileVariable[] = "ORVALEN_TEST_DECODE_FILE";
constexpr char kFramesVariable[] = "ORVALEN_TEST_DECODE_MIN_FRAMES";
// The address space decoding may add: a few 64 x 48 frames need a few MB;
// one frame of 12000 x 12000 pixels alone needs 216 MB.
constexpr long long kBudgetBytes = 64ll << 20;
// The cap under which the child decodes: far above the budget, so that a
// fault shows as growth rather than as a failed allocation, and far below
// what would trouble the machine.
constexpr long long kCapBytes = 2ll << 30;

// A field of /proc/self/status in bytes (given there in kB), -1 when absent.
long long StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atoll(line.c_str() + field.size() + 1) * 1024;
    return -1;
}

}  // namespace

// The decoding child: runs only as the process the test below starts.
// Decodes the file named in the environment under the cap and checks the
// growth of its address space and the frames decoded.
TEST(DecodingUnderAMemoryCap, Child) {
    const char* file = std::getenv(kFileVariable);
    const char* minimum = std::getenv(kFramesVariable);
    if (file == nullptr || minimum == nullptr)
        GTEST_SKIP() << "runs only as the child of DecodingLimits.ForgedFrameSizesAreRefusedBeforeTheyAreAllocated";
    const long long size = StatusBytes("VmSize");
    const long long peakBefore = StatusBytes("VmPeak");
    ASSERT_GT(size, 0);
    ASSERT_LT(peakBefore - size, kBudgetBytes) << "an earlier peak would hide the decoding's";
    rlimit cap{};
    cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(size + kCapBytes);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);

    int frames = 0;
    {
        VideoDecoder decoder;
        if (SUCCEEDED(decoder.Open(platform::Utf8ToWide(file)))) {
            VideoFrame frame;
            for (int read = 0; read < 400; ++read) {
                const HRESULT hr = decoder.ReadFrame(frame);
                if (hr == MF_E_END_OF_STREAM || hr == MF_E_NOT_INITIALIZED || hr == MF_E_SHUTDOWN)
                    break;
                frames += SUCCEEDED(hr) ? 1 : 0;
            }
        }
    }
    EXPECT_LT(StatusBytes("VmPeak") - peakBefore, kBudgetBytes) << "bytes of address space added by decoding";
    EXPECT_GE(frames, std::atoi(minimum)) << "the frames before the forged one";
}

TEST(DecodingLimits, ForgedFrameSizesAreRefusedBeforeTheyAreAllocated) {
    MediaFolder folder;
    // A damaged camera file: one Motion JPEG frame of 1.7 MB that claims
    // 12000 x 12000 pixels in a video headed 64 x 48.
    auto forgedJpeg = [&](const std::string& name, int forgedFrame) {
        TestVideoOptions jpeg;
        jpeg.encoder = "mjpeg";
        jpeg.container = "avi";
        jpeg.rewriteFrame = [&](int frame, std::vector<uint8_t>& bytes) {
            if (frame == forgedFrame)
                EXPECT_TRUE(platform::media::testing::ForgeJpegFrameSize(bytes, 12000, 12000, 1700000));
        };
        return folder.Video(name, jpeg);
    };
    const std::string midway = forgedJpeg("midway.avi", 5);
    const std::string first = forgedJpeg("first.avi", 0);
    // The switch comes after the part that opening the file analyses (5 s).
    ASSERT_TRUE(platform::media::testing::WriteH264SizeSwitch(folder.Path("switch.h264"), 64, 48, 200, 12000, 12000));
    ASSERT_TRUE(platform::media::testing::WriteH264SizeSwitch(folder.Path("huge.h264"), 64, 48, 0, 12000, 12000));
    const struct {
        const char* what;
        std::string file;
        int minimumFrames;
    } cases[] = {
        {"Motion JPEG headed 64 x 48, its sixth frame 12000 x 12000", midway, 5},
        {"Motion JPEG whose first frame is 12000 x 12000", first, 0},
        {"H.264 switching from 64 x 48 to 12000 x 12000", "switch.h264", 200},
        {"H.264 of 12000 x 12000 from its start", "huge.h264", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t child = test::StartTestProcess(
            "DecodingUnderAMemoryCap.Child", {std::string(kFileVariable) + "=" + folder.Path(c.file),
                                              std::string(kFramesVariable) + "=" + std::to_string(c.minimumFrames)});
        ASSERT_GT(child, 0);
        const std::optional<int> status = test::AwaitExit(child, std::chrono::minutes(3));
        ASSERT_TRUE(status) << "still decoding after three minutes";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    }
}

TEST(DecodingLimits, OnlyTheCodecsOfRecordedVideosAreDecoded) {
    MediaFolder folder;
    const struct {
        const char* encoder;
        const char* container;
        const char* file;
        HRESULT expected;
    } cases[] = {
        {"libx264", "matroska", "h264.mkv", S_OK},
        {"libx265", "matroska", "hevc.mkv", S_OK},
        {"mpeg4", "matroska", "mpeg4.mkv", S_OK},
        {"mjpeg", "avi", "mjpeg.avi", S_OK},
        {"libvpx", "webm", "vp8.webm", S_OK},
        {"libvpx-vp9", "webm", "vp9.webm", S_OK},
        {"libaom-av1", "matroska", "av1.mkv", S_OK},
        {"mpeg2video", "matroska", "mpeg2.mkv", MF_E_TOPO_CODEC_NOT_FOUND},
        {"ffv1", "matroska", "ffv1.mkv", MF_E_TOPO_CODEC_NOT_FOUND},
        {"png", "matroska", "png.mkv", MF_E_TOPO_CODEC_NOT_FOUND},
        {"huffyuv", "avi", "huffyuv.avi", MF_E_TOPO_CODEC_NOT_FOUND},
        {"msmpeg4", "avi", "msmpeg4.avi", MF_E_TOPO_CODEC_NOT_FOUND},
        {"flv", "flv", "flv1.flv", MF_E_TOPO_CODEC_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoder);
        TestVideoOptions options;
        options.encoder = c.encoder;
        options.container = c.container;
        options.frames = 3;
        folder.Video(c.file, options);
        VideoDecoder decoder;
        EXPECT_EQ(decoder.Open(folder.WidePath(c.file)), c.expected);
        if (c.expected != S_OK)
            continue;
        VideoFrame frame;
        ASSERT_EQ(decoder.ReadFrame(frame), S_OK);
        ASSERT_EQ(frame.Bytes(), 64u * 48 * 4);
        const uint8_t* middle = &frame.pixels.get()[(24 * 64 + 32) * 4];  // blue, green, red, unused
        EXPECT_TRUE(ColourNear(middle[0] | middle[1] << 8 | middle[2] << 16, TestFrameColour(0)));
    }
}

}  // namespace platform_decoding_limits_test
