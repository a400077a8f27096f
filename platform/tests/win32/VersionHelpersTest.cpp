/*
 * Checks that the version helper reports Windows 8 or later.
 */
#include "platform/win32/versionhelpers.h"

#include <gtest/gtest.h>

TEST(VersionHelpers, TheLayerCountsAsWindows8OrLater) { EXPECT_TRUE(IsWindows8OrGreater()); }
