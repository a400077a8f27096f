// Hue, luminance and saturation on the 0..240 scale, in integers: every
// division adds half the divisor first, so it rounds.
#include "platform/gdi/hls.h"

#include <algorithm>

namespace {

// Converts colours between RGB and hue, luminance and saturation using integers only.
// ColorAdjustLuma chains the two directions: it splits the colour, changes the luminance and puts
// it together again. On the way back, HueToChannel works out each channel on the 0..240 scale and
// ToRgbChannel brings it to 0..255.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;  // the hue of greys

// One channel from the two magic values and a hue, 0..240.
int HueToChannel(int n1, int n2, int hue) {
    // One turn is enough because the callers shift a hue of 0..240 by at most 80: -80 becomes 160
    // and 320 becomes 80.
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    // The channel climbs over 40 steps, stays at n2, falls over 40 and then rests at n1. With n1 =
    // 0, n2 = 240 and hue 20 the result is 120.
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

int ToRgbChannel(int value) { return std::clamp((value * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax); }

}  // namespace

void ColorRGBToHLS(COLORREF clrRGB, WORD* pwHue, WORD* pwLuminance, WORD* pwSaturation) {
    const int r = GetRValue(clrRGB), g = GetGValue(clrRGB), b = GetBValue(clrRGB);
    const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    const int sum = cMax + cMin, range = cMax - cMin;
    // Pure red has sum 255, and 61455 / 510 gives luminance 120.
    const int lum = (sum * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Greys keep these values, as a range of 0 could not be divided by below.
    int hue = kUndefinedHue, sat = 0;
    if (range != 0) {
        // Neither divisor can be 0: with a range above 0, sum lies strictly between 0 and 510.
        if (lum <= kHlsMax / 2)
            sat = (range * kHlsMax + sum / 2) / sum;
        else
            sat = (range * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
        // Each channel's distance from the largest, in sixths of the hue circle.
        const int rDelta = ((cMax - r) * (kHlsMax / 6) + range / 2) / range;
        const int gDelta = ((cMax - g) * (kHlsMax / 6) + range / 2) / range;
        const int bDelta = ((cMax - b) * (kHlsMax / 6) + range / 2) / range;
        // Red starts at 0, green at 80 and blue at 160. Ties go to the earlier test: yellow counts
        // as red, with bDelta 40 and gDelta 0, and gets hue 40.
        if (r == cMax)
            hue = bDelta - gDelta;
        else if (g == cMax)
            hue = kHlsMax / 3 + rDelta - bDelta;
        else
            hue = kHlsMax * 2 / 3 + gDelta - rDelta;
        // Reds leaning to blue come out negative: (255, 0, 128) gives 20 - 40 = -20, so hue 220.
        if (hue < 0)
            hue += kHlsMax;
        if (hue > kHlsMax)
            hue -= kHlsMax;
    }
    // Each output may be null when the caller has no use for it.
    if (pwHue)
        *pwHue = static_cast<WORD>(hue);
    if (pwLuminance)
        *pwLuminance = static_cast<WORD>(lum);
    if (pwSaturation)
        *pwSaturation = static_cast<WORD>(sat);
}

COLORREF ColorHLSToRGB(WORD wHue, WORD wLuminance, WORD wSaturation) {
    const int hue = wHue, lum = wLuminance, sat = wSaturation;
    // Without saturation the hue plays no part. This division truncates: luminance 120 gives 127.
    if (sat == 0) {
        const int grey = std::clamp(lum * kRgbMax / kHlsMax, 0, kRgbMax);
        return RGB(grey, grey, grey);
    }
    // magic2 is the highest channel value and magic1 its mirror image below the luminance.
    // Luminance 120 with saturation 240 gives 240 and 0.
    const int magic2 =
        lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax : lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * lum - magic2;
    return RGB(ToRgbChannel(HueToChannel(magic1, magic2, hue + kHlsMax / 3)),
               ToRgbChannel(HueToChannel(magic1, magic2, hue)),
               ToRgbChannel(HueToChannel(magic1, magic2, hue - kHlsMax / 3)));
}

COLORREF ColorAdjustLuma(COLORREF clrRGB, int n, BOOL fScale) {
    WORD hue = 0, lum = 0, sat = 0;
    ColorRGBToHLS(clrRGB, &hue, &lum, &sat);
    // Truncates towards zero: n = 500 gives 120, n = 5 gives 1 and n = 4 changes nothing.
    const int change = n * kHlsMax / 1000;  // tenths of a percent of the range
    // Held in range before the cast to WORD, where a negative value would wrap to a large one.
    const int newLum = std::clamp(fScale ? lum + change : change, 0, kHlsMax);
    return ColorHLSToRGB(hue, static_cast<WORD>(newLum), sat);
}
