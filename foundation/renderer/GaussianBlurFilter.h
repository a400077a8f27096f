// GaussianBlurFilter blurs with a binomial kernel in two one-dimensional
// passes: horizontal, then vertical.
#pragma once

#include <vector>

#include "foundation/renderer/PixelFilter.h"

namespace common::renderer {

class GaussianBlurFilter : public PixelFilter {
public:
    // size is the kernel width; the radius is (size - 1) / 2, so an even size
    // blurs like the odd size below it and sizes up to 2 copy the image.
    explicit GaussianBlurFilter(int size);

    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;
    int GetMargin() override;
    int GetPassCount() override;

    // The 2 * radius + 1 weights, C(2r, j) / 2^(2r); they sum to 1.
    const std::vector<float>& GetKernel() const { return m_kernel; }

private:
    int m_radius;
    std::vector<float> m_kernel;
};

}  // namespace common::renderer
