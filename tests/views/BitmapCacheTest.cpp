// The curve bitmap cache against a renderer that records the bitmaps it
// makes: which lookups keep, free, reuse (cleared) or create a bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "views/graph/BitmapCache.h"

namespace views_test {
namespace {

using common::renderer::Bitmap;
using common::renderer::Color;
using vis::graph::BitmapCache;

// The cache takes a pointer to a function like this for the widest monitor's width, so the results
// do not depend on the machine's screens.
int Monitor1920() { return 1920; }
int NoMonitor() { return 0; }

class BitmapCacheTest : public testing::Test {
protected:
    void SetUp() override { GraphEx_Init(); }
    void TearDown() override { GraphEx_Exit(); }

    // The renderer is built on the screen's dc, so screen must stay declared first: members are
    // built in this order and destroyed in reverse.
    renderer_test::DibCanvas screen{8, 8};
    common::renderer::GdiHybridRenderer renderer{&screen.dc};
};

// Just the addresses serve as keys; two objects are needed because equal values in separate
// objects still give different pointers.
const int kA = 0, kB = 0;
const void* const keyA = &kA;
const void* const keyB = &kB;

TEST_F(BitmapCacheTest, LookupsKeepFreeAndReuseBitmapsByExactSize) {
    struct Step {
        char op;  // 'F' Find, 'A' Acquire, 'R' Release, 'L' ReleaseAll, 'U' FreeUnused
        const void* key;
        int width, height;
        const char* expect;  // Find/Acquire: "null", "new", "same" (as the key's last) or "reused" (an earlier one)
        // Counts expected after the step, whichever operation it ran.
        std::size_t inUse, free;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A Find that misses changes the counts too. In the second case the 300x40 request makes a
    // 1920x40 bitmap; Find at height 41 returns null and moves it to the free ones (0 in use, 1
    // free). After a 1920x41 bitmap is made, width 2000 exceeds 1920 and frees that as well (0,
    // 2). keyB's 1920x40 request then takes back the first (1, 1), and FreeUnused drops the other
    // (1, 0).
    const Case cases[] = {
        {"a narrow request makes a bitmap as wide as the widest monitor, found again at any width up to it",
         {{'F', keyA, 300, 40, "null", 0, 0},
          {'A', keyA, 300, 40, "new", 1, 0},
          {'F', keyA, 1920, 40, "same", 1, 0},
          {'F', keyA, 10, 40, "same", 1, 0}}},
        {"another height or a greater width frees the bitmap; the same size reuses it before FreeUnused",
         {{'A', keyA, 300, 40, "new", 1, 0},
          {'F', keyA, 300, 41, "null", 0, 1},
          {'A', keyA, 300, 41, "new", 1, 1},
          {'F', keyA, 2000, 41, "null", 0, 2},
          {'A', keyB, 1920, 40, "reused", 1, 1},
          {'U', nullptr, 0, 0, "", 1, 0}}},
        {"a free bitmap of another width is not reused",
         {{'A', keyA, 2500, 40, "new", 1, 0},
          {'R', keyA, 0, 0, "", 0, 1},
          {'A', keyA, 300, 40, "new", 1, 1}}},
        {"ReleaseAll then FreeUnused leaves no bitmap",
         {{'A', keyA, 300, 40, "new", 1, 0},
          {'A', keyB, 300, 20, "new", 2, 0},
          {'L', nullptr, 0, 0, "", 0, 2},
          {'U', nullptr, 0, 0, "", 0, 0},
          {'F', keyA, 300, 40, "null", 0, 0}}},
        {"an empty row gets no bitmap",
         {{'A', keyA, 300, 0, "null", 0, 0}, {'A', keyA, 0, 40, "null", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapCache cache(&Monitor1920);
        // Addresses are compared, not read through. No case expects "new" after a 'U', where a
        // later bitmap could get a freed one's address.
        std::vector<Bitmap*> seen;
        // Shared by all keys of a case, so a "same" step must follow a lookup by its own key.
        Bitmap* last = nullptr;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            Bitmap* got = nullptr;
            switch (s.op) {
                case 'F': got = cache.Find(s.key, s.width, s.height); break;
                case 'A': got = cache.Acquire(renderer, Color(0xFFFFFF), s.key, s.width, s.height); break;
                case 'R': cache.Release(s.key); break;
                case 'L': cache.ReleaseAll(); break;
                case 'U': cache.FreeUnused(); break;
            }
            if (s.op == 'F' || s.op == 'A') {
                const std::string expect = s.expect;
                // Worked out before the bitmap joins the list below, or "new" could not be told
                // from "reused".
                const bool known = std::find(seen.begin(), seen.end(), got) != seen.end();
                if (expect == "null") {
                    EXPECT_EQ(got, nullptr);
                } else {
                    // Ends the whole test on null, since the next lines dereference the pointer.
                    ASSERT_NE(got, nullptr);
                    EXPECT_EQ(got->GetHeight(), s.height);
                    // A request 10 wide must give at least 1920, one 2500 wide at least 2500.
                    EXPECT_GE(got->GetWidth(), std::max(s.width, 1920));
                    if (expect == "new") {
                        EXPECT_FALSE(known);
                    } else if (expect == "same") {
                        EXPECT_EQ(got, last);
                    } else if (expect == "reused") {
                        EXPECT_TRUE(known && got != last);
                    }
                    if (!known)
                        seen.push_back(got);
                    last = got;
                }
            }
            EXPECT_EQ(cache.GetInUseCount(), s.inUse);
            EXPECT_EQ(cache.GetFreeCount(), s.free);
        }
    }
}

TEST_F(BitmapCacheTest, AReusedBitmapIsClearedToItsBackground) {
    BitmapCache cache(&Monitor1920);
    Bitmap* first = cache.Acquire(renderer, Color(0xFFFFFF), keyA, 300, 40);
    ASSERT_NE(first, nullptr);
    first->SetPixel(5, 5, Color(0xFF0000));
    cache.Release(keyA);
    // The first request was widened from 300 to 1920, so this one matches its size exactly.
    Bitmap* again = cache.Acquire(renderer, Color(0xFFFFFF), keyB, 1920, 40);
    // Without the same bitmap, the pixel check would prove nothing about clearing.
    ASSERT_EQ(again, first);
    // The mask drops the top byte, leaving the colour to compare with the red written above.
    EXPECT_NE(again->GetPixel(5, 5).GetValue() & 0xFFFFFF, 0xFF0000u);
}

TEST_F(BitmapCacheTest, WithoutAMonitorTheBitmapIsAsWideAsAsked) {
    BitmapCache cache(&NoMonitor);
    Bitmap* bitmap = cache.Acquire(renderer, Color(0xFFFFFF), keyA, 300, 40);
    ASSERT_NE(bitmap, nullptr);
    // With a monitor width of 0 nothing widens the request, so the width is checked exactly.
    EXPECT_EQ(bitmap->GetWidth(), 300);
}

}  // namespace
}  // namespace views_test
