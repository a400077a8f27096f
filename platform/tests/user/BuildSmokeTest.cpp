/*
 * Builds and links against the window layer's header, and checks that a null handle is no window.
 */
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) { EXPECT_FALSE(IsWindow(nullptr)); }
