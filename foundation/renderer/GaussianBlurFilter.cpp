/*
 * Blurs by weighted sums along one line of pixels at a time. The constructor turns the size into a
 * radius and a normalised kernel; FilterPixel applies it along the row in pass 0 and along the
 * column in the other pass, which together give the two-dimensional blur.
 */
#include "foundation/renderer/GaussianBlurFilter.h"

#include <algorithm>
#include <cmath>

#include "foundation/renderer/Color.h"

namespace common::renderer {

namespace {

// A negative size has no meaning; it blurs nothing.
int RadiusOfSize(int size) { return std::max((size - 1) / 2, 0); }

// The binomial coefficients C(2r, j), built in place like the rows of
// Pascal's triangle, then scaled to sum to 1.
std::vector<float> BinomialKernel(int radius) {
    const int count = 2 * radius + 1;
    std::vector<float> kernel(count, 1.0f);
    // Walking j downwards uses the previous row's values. For radius 1 the weights go from 1, 1, 1
    // to 1, 2, 1, and dividing by 4 gives 0.25, 0.5, 0.25.
    for (int i = 0; i < count - 1; ++i)
        for (int j = i; j >= 1; --j)
            kernel[j] += kernel[j - 1];
    const float scale = std::ldexp(1.0f, 2 * radius);
    for (float& weight : kernel)
        weight /= scale;
    return kernel;
}

}  // namespace

// The kernel is built from m_radius, so m_radius must stay declared before m_kernel.
GaussianBlurFilter::GaussianBlurFilter(int size) : m_radius(RadiusOfSize(size)), m_kernel(BinomialKernel(m_radius)) {}

std::uint32_t GaussianBlurFilter::FilterPixel(const std::uint32_t* pixel, int, int) {
    // Distance between neighbours in the buffer: one pixel sideways, or one row of m_width pixels.
    const int step = m_pass == 0 ? 1 : m_width;
    float red = 0, green = 0, blue = 0;
    for (int k = -m_radius; k <= m_radius; ++k) {
        const Color neighbour(pixel[static_cast<std::ptrdiff_t>(k) * step]);
        const float weight = m_kernel[k + m_radius];
        red += neighbour.GetRed() * weight;
        green += neighbour.GetGreen() * weight;
        blue += neighbour.GetBlue() * weight;
    }
    auto channel = [](float sum) { return static_cast<std::uint8_t>(std::min(static_cast<int>(sum + 0.5f), 255)); };
    return Color::FromRgb(channel(red), channel(green), channel(blue)).GetValue();
}

// FilterPixel reads this many pixels on either side without a bounds check, so the margin must
// equal the kernel's reach.
int GaussianBlurFilter::GetMargin() { return m_radius; }

int GaussianBlurFilter::GetPassCount() { return 2; }

}  // namespace common::renderer
