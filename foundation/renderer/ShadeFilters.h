// Filters that shade an area towards a colour: fully, by half, a quarter, an
// eighth, or by any alpha. The fixed fractions work with shifts and masks on
// the whole pixel value, so no channel can overflow into its neighbour.
#pragma once

#include "foundation/renderer/Color.h"
#include "foundation/renderer/PixelFilter.h"

namespace common::renderer {

// Every pixel becomes the colour.
class Shade100Filter : public PixelFilter {
public:
    explicit Shade100Filter(Color color);
    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    std::uint32_t m_color;
};

// v / 2 + c / 2 per channel.
class Shade50Filter : public PixelFilter {
public:
    explicit Shade50Filter(Color color);
    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    std::uint32_t m_colorHalf;
};

// v / 2 + v / 4 + c / 4 per channel.
class Shade25Filter : public PixelFilter {
public:
    explicit Shade25Filter(Color color);
    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    std::uint32_t m_colorQuarter;
};

// v / 2 + v / 4 + v / 8 + c / 8 per channel.
class Shade12Filter : public PixelFilter {
public:
    explicit Shade12Filter(Color color);
    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    std::uint32_t m_colorEighth;
};

// (c * alpha + v * (1 - alpha)) truncated per channel.
class ShadeAlphaFilter : public PixelFilter {
public:
    ShadeAlphaFilter(Color color, float alpha);
    std::uint32_t FilterPixel(const std::uint32_t* pixel, int x, int y) override;

private:
    Color m_color;
    float m_alpha;
};

}  // namespace common::renderer
