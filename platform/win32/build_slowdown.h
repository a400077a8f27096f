// How many times slower a build with the address sanitizer runs the
// program's own work (every access checked, every allocation padded, no
// optimisation in the test build). The time limits that guard against a
// hostile input or a hung thread are scaled by it, so that sound work has
// the same chance in the test build as in the program.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif

namespace platform {

#if defined(ORV_ADDRESS_SANITIZER)
constexpr int kBuildSlowdown = 4;
#else
constexpr int kBuildSlowdown = 1;
#endif

}  // namespace platform
