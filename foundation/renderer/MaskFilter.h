// MaskFilter applies an inner filter weighted by a coverage in 0..1 that a
// derived class computes per pixel: fully where the coverage is 1, not at all
// where it is 0, mixed in between. Margin, passes and pass set-up are the
// inner filter's.
#pragma once

#include "foundation/renderer/PixelFilter.h"

namespace common::renderer {

class MaskFilter : public PixelFilter {
public:
    // inner is not owned and must outlive the mask.
    explicit MaskFilter(PixelFilter* inner);

    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;
    void BeginPass(int pass, int width, int height) override;
    int GetMargin() override;
    int GetPassCount() override;

    // The coverage at (x, y) of the width x height rectangle being filtered
    // (the rectangle without the inner filter's margin).
    virtual float GetCoverage(int x, int y, int width, int height) = 0;

protected:
    // value limited to 0..1; not a number counts as no coverage.
    static float ClampCoverage(float value);

private:
    PixelFilter* m_inner;
};

}  // namespace common::renderer
