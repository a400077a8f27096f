#include "tools/DemoVideo.h"

#include <iterator>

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

void DrawDemoVideoFrame(int frame, std::uint32_t* pixels) {
    for (int y = 0; y < kDemoVideoHeight; ++y)
        for (int x = 0; x < kDemoVideoWidth; ++x)
            pixels[y * kDemoVideoWidth + x] = DemoVideoBarColour(frame, x);
    Fill(pixels, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, kBlack);
    int number = frame;
    for (int place = kShownDigits - 1; place >= 0; --place, number /= 10)
        DrawDigit(pixels, number % 10, kBoxLeft + kBoxMargin + place * (kDigitColumns * kCell + kDigitGap),
                  kBoxTop + kBoxMargin);
    const int filled = (frame + 1) * kDemoVideoWidth / kDemoVideoFrames;
    Fill(pixels, 0, kDemoVideoHeight - kProgressHeight, kDemoVideoWidth, kProgressHeight, kBlack);
    Fill(pixels, 0, kDemoVideoHeight - kProgressHeight, filled < kDemoVideoWidth ? filled : kDemoVideoWidth,
         kProgressHeight, kWhite);
}

bool WriteDemoVideo(const std::string& path, const DemoCamera& camera, std::string* error) {
    platform::media::VideoEncoding encoding;
    encoding.width = kDemoVideoWidth;
    encoding.height = kDemoVideoHeight;
    encoding.framesPerSecond = kDemoVideoFramesPerSecond;
    encoding.keyFrameInterval = camera.keyFrameInterval;
    encoding.bFrames = camera.bFrames;
    encoding.encoder = camera.encoder.c_str();
    encoding.container = camera.container.c_str();
    return platform::media::EncodeVideoFile(path, encoding, kDemoVideoFrames, DrawDemoVideoFrame, error);
}

}  // namespace tools
