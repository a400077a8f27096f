/*
 * Checks the single global slot for the marker image factory, which starts empty, takes the latest
 * registration and is emptied by null.
 */
#include <gtest/gtest.h>

#include "foundation/gui/MarkerImageFactory.h"

namespace marker_image_factory_test {

namespace {

const std::vector<Gdiplus::GpBitmap*>* FirstFactory(int, COLORREF, COLORREF) {
    // Static because the caller receives a pointer to it; the entries are null since only their
    // number is checked.
    static const std::vector<Gdiplus::GpBitmap*> images(12, nullptr);
    return &images;
}

const std::vector<Gdiplus::GpBitmap*>* SecondFactory(int, COLORREF, COLORREF) { return nullptr; }

}  // namespace

TEST(MarkerImageFactory, NullUntilRegisteredThenTheLastOneRegistered) {
    EXPECT_EQ(GetMarkerImageFactory(), nullptr);
    SetMarkerImageFactory(FirstFactory);
    EXPECT_EQ(GetMarkerImageFactory(), &FirstFactory);
    EXPECT_EQ(GetMarkerImageFactory()(16, 0, 0xFFFFFF)->size(), 12u);
    SetMarkerImageFactory(SecondFactory);
    EXPECT_EQ(GetMarkerImageFactory(), &SecondFactory);
    // The slot outlives the test, so emptying it lets a repeated run start from null again.
    SetMarkerImageFactory(nullptr);
    EXPECT_EQ(GetMarkerImageFactory(), nullptr);
}

}  // namespace marker_image_factory_test
