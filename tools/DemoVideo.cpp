#include "tools/DemoVideo.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/media/encoder/video_file_encoder.h"

namespace tools {
namespace {

// The colour bars of a test pattern, 0x00RRGGBB, one bar wide each.
constexpr std::uint32_t kBars[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
constexpr int kBarWidth = kDemoVideoWidth / 8;  // pixels: the eight bars fill the width
constexpr int kScrollPerFrame = 4;              // pixels the bars move left each frame

// Digits of 5 x 7 cells, a row in the low 5 bits of each entry, its leftmost
// cell the highest bit.
constexpr std::uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
constexpr int kDigitColumns = 5;
constexpr int kDigitRows = 7;
constexpr int kCell = 8;            // pixels a side of a digit's cell
constexpr int kShownDigits = 3;     // frame numbers 000 to 999
constexpr int kDigitGap = kCell;    // pixels between two digits
constexpr int kBoxMargin = 12;      // pixels of black around the digits
constexpr int kBoxWidth = kShownDigits * kDigitColumns * kCell + (kShownDigits - 1) * kDigitGap + 2 * kBoxMargin;
constexpr int kBoxHeight = kDigitRows * kCell + 2 * kBoxMargin;
constexpr int kBoxLeft = (kDemoVideoWidth - kBoxWidth) / 2;
constexpr int kBoxTop = (kDemoVideoHeight - kBoxHeight) / 2;
constexpr int kProgressHeight = 12;  // pixels: the line along the bottom that fills as the video plays
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

void Fill(std::uint32_t* pixels, int left, int top, int width, int height, std::uint32_t colour) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            pixels[y * kDemoVideoWidth + x] = colour;
}

void DrawDigit(std::uint32_t* pixels, int digit, int left, int top) {
    for (int row = 0; row < kDigitRows; ++row)
        for (int column = 0; column < kDigitColumns; ++column)
            if (kDigits[digit][row] & (0x10 >> column))
                Fill(pixels, left + column * kCell, top + row * kCell, kCell, kCell, kWhite);
}

}  // namespace

std::uint32_t DemoVideoBarColour(int frame, int x) {
    constexpr int kPattern = kBarWidth * static_cast<int>(std::size(kBars));
    return kBars[(x + frame * kScrollPerFrame) % kPattern / kBarWidth];
}

void DrawDemoVideoFrame(int frame, std::uint32_t* pixels, int frames) {
    for (int y = 0; y < kDemoVideoHeight; ++y)
        for (int x = 0; x < kDemoVideoWidth; ++x)
            pixels[y * kDemoVideoWidth + x] = DemoVideoBarColour(frame, x);
    Fill(pixels, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, kBlack);
    int number = frame;
    for (int place = kShownDigits - 1; place >= 0; --place, number /= 10)
        DrawDigit(pixels, number % 10, kBoxLeft + kBoxMargin + place * (kDigitColumns * kCell + kDigitGap),
                  kBoxTop + kBoxMargin);
    const int filled = (frame + 1) * kDemoVideoWidth / std::max(1, frames);
    Fill(pixels, 0, kDemoVideoHeight - kProgressHeight, kDemoVideoWidth, kProgressHeight, kBlack);
    Fill(pixels, 0, kDemoVideoHeight - kProgressHeight, filled < kDemoVideoWidth ? filled : kDemoVideoWidth,
         kProgressHeight, kWhite);
}

void DrawDemoCameraFrame(const DemoCamera& camera, int frame, std::uint32_t* pixels) {
    std::vector<std::uint32_t> pattern(static_cast<std::size_t>(kDemoVideoWidth) * kDemoVideoHeight);
    DrawDemoVideoFrame(frame, pattern.data(), camera.Frames());
    // Each pixel takes the pattern's pixel it covers, and the sensor's grain:
    // a hash of the pixel and the frame, the same on every run.
    std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(frame + 1);
    for (int y = 0; y < camera.height; ++y) {
        const std::uint32_t* row = &pattern[static_cast<std::size_t>(y * kDemoVideoHeight / camera.height) * kDemoVideoWidth];
        for (int x = 0; x < camera.width; ++x) {
            std::uint32_t pixel = row[x * kDemoVideoWidth / camera.width];
            if (camera.grain > 0) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                std::uint32_t grained = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int offset = static_cast<int>((state >> shift) % (2 * camera.grain + 1)) - camera.grain;
                    const int channel = std::clamp(static_cast<int>((pixel >> shift) & 0xFF) + offset, 0, 255);
                    grained |= static_cast<std::uint32_t>(channel) << shift;
                }
                pixel = grained;
            }
            pixels[static_cast<std::size_t>(y) * camera.width + x] = pixel;
        }
    }
}

bool WriteDemoVideo(const std::string& path, const DemoCamera& camera, std::string* error) {
    platform::media::VideoEncoding encoding;
    encoding.width = camera.width;
    encoding.height = camera.height;
    encoding.framesPerSecond = camera.framesPerSecond;
    encoding.keyFrameInterval = camera.keyFrameInterval;
    encoding.bFrames = camera.bFrames;
    encoding.bitRate = int64_t{camera.megabitsPerSecond} * 1'000'000;
    encoding.indexFirst = camera.indexFirst;
    encoding.encoder = camera.encoder.c_str();
    encoding.container = camera.container.c_str();
    return platform::media::EncodeVideoFile(
        path, encoding, camera.Frames(), [&](int frame, std::uint32_t* pixels) { DrawDemoCameraFrame(camera, frame, pixels); },
        error);
}

}  // namespace tools
