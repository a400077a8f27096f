// Clip regions of device contexts: rectangles, regions, the stacks of
// SaveDC/RestoreDC and of saved regions, and the clip box.
#include "Canvas.h"

namespace platform_clip_test {

using namespace gdi_test;

namespace {

using Picture = std::vector<std::string>;

// Painting goes through the canvas's device context, so the current clip decides which pixels
// change. The tests use this to turn a clip region into a picture. The brush is passed to
// FillRect, not selected here, so it can be deleted at once.
void FillAll(Canvas& canvas, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, canvas.width, canvas.height};
    FillRect(canvas.dc, &all, brush);
    DeleteObject(brush);
}

// The box is a bounding rectangle and hides holes in the region. The region kind, which GetClipBox
// returns, goes to the optional pointer.
RECT ClipBox(HDC dc, int* complexity = nullptr) {
    RECT box{};
    int c = GetClipBox(dc, &box);
    if (complexity)
        *complexity = c;
    return box;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Intersecting leaves columns 1 to 4 of rows 0 to 2. Excluding (2, 1)-(4, 2) then takes pixels 2
// and 3 out of row 1, and that hole makes the region complex.
TEST(GdiClip, IntersectAndExcludeLimitDrawing) {
    Canvas canvas(6, 4);
    EXPECT_EQ(IntersectClipRect(canvas.dc, 1, 0, 5, 3), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(canvas.dc, 2, 1, 4, 2), COMPLEXREGION);
    FillAll(canvas, kRed);
    EXPECT_EQ(canvas.Picture(kRed), (Picture{".####.", ".#..#.", ".####.", "......"}));
    // The hole does not shrink the box, which still spans the whole intersected rectangle.
    EXPECT_TRUE(Same(ClipBox(canvas.dc), RECT{1, 0, 5, 3}));
    EXPECT_FALSE(PtVisible(canvas.dc, 2, 1));
    // Both pixel calls report CLR_INVALID outside the clip, so the next check reads the pixel
    // through the canvas to show that it was not written.
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.dc, 0, 0, kBlue), CLR_INVALID);
    EXPECT_EQ(canvas.Pixel(0, 0), kWhite);

    // Nothing left to draw: the box is empty.
    int complexity = 0;
    IntersectClipRect(canvas.dc, 10, 10, 20, 20);
    RECT box = ClipBox(canvas.dc, &complexity);
    EXPECT_EQ(complexity, NULLREGION);
    EXPECT_TRUE(Same(box, RECT{0, 0, 0, 0}));
}

TEST(GdiClip, SavedRegionsRestoreTheirClipExactly) {
    // The way a renderer keeps a stack of clips: a copy of the clip region,
    // or a mark that there was none.
    Canvas canvas(8, 4);
    std::vector<HRGN> stack;
    // GetClipRgn copies into a region that must already exist, hence the empty one made first. It
    // returns 1 when there is a clip, and any other result is kept as a null entry.
    auto push = [&] {
        HRGN saved = CreateRectRgn(0, 0, 0, 0);
        if (GetClipRgn(canvas.dc, saved) != 1) {
            DeleteObject(saved);
            saved = nullptr;
        }
        stack.push_back(saved);
    };
    auto pop = [&] {
        HRGN saved = stack.back();
        stack.pop_back();
        // A null region removes the clip. A real one is copied by the call, so the saved handle is
        // still ours to delete.
        SelectClipRgn(canvas.dc, saved);
        if (saved)
            DeleteObject(saved);
    };
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 0);

    // This first push finds no clip and stores null, while the second stores (1, 0)-(7, 4). The
    // pops must undo them in reverse order.
    push();
    IntersectClipRect(canvas.dc, 1, 0, 7, 4);
    push();
    IntersectClipRect(canvas.dc, 3, 1, 5, 3);
    FillAll(canvas, kRed);
    EXPECT_EQ(canvas.Picture(kRed), (Picture{"........", "...##...", "...##...", "........"}));
    // The wider clip is back, so blue covers columns 1 to 6 of all four rows, red square included.
    pop();
    FillAll(canvas, kBlue);
    EXPECT_EQ(canvas.Picture(kBlue), (Picture{".######.", ".######.", ".######.", ".######."}));
    ASSERT_EQ(GetClipRgn(canvas.dc, probe), 1);
    RECT box{};
    GetRgnBox(probe, &box);
    EXPECT_TRUE(Same(box, RECT{1, 0, 7, 4}));
    pop();
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 0);
    FillAll(canvas, kBlack);
    // All 8 x 4 = 32 pixels are reached again once the clip is gone.
    EXPECT_EQ(canvas.Count(kBlack), 32);
    DeleteObject(probe);
}

TEST(GdiClip, SaveDcAndRestoreDcKeepClipObjectsAndColours) {
    Canvas canvas(4, 1);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ original = GetCurrentObject(canvas.dc, OBJ_PEN);

    // Level 1 holds the original pen without a clip, level 2 the red pen, blue text and a clip two
    // pixels wide, and level 3 red text and a clip one pixel wide. Restoring to a level also
    // discards it and the levels above it.
    EXPECT_EQ(SaveDC(canvas.dc), 1);
    SelectObject(canvas.dc, red);
    SetTextColor(canvas.dc, kBlue);
    IntersectClipRect(canvas.dc, 0, 0, 2, 1);
    EXPECT_EQ(SaveDC(canvas.dc), 2);
    ExcludeClipRect(canvas.dc, 0, 0, 1, 1);
    SetTextColor(canvas.dc, kRed);
    EXPECT_EQ(SaveDC(canvas.dc), 3);

    ASSERT_TRUE(RestoreDC(canvas.dc, -1));  // back to level 2's state, as it was saved
    EXPECT_EQ(GetTextColor(canvas.dc), kRed);
    ASSERT_TRUE(RestoreDC(canvas.dc, 2));
    EXPECT_EQ(GetTextColor(canvas.dc), kBlue);
    EXPECT_TRUE(Same(ClipBox(canvas.dc), RECT{0, 0, 2, 1}));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), red);
    EXPECT_FALSE(RestoreDC(canvas.dc, 2));  // that level is gone now
    ASSERT_TRUE(RestoreDC(canvas.dc, 1));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), original);
    EXPECT_TRUE(Same(ClipBox(canvas.dc), RECT{0, 0, 4, 1}));
    // Restoring level 1 emptied the stack, so a relative restore has nothing to take.
    EXPECT_FALSE(RestoreDC(canvas.dc, -1));
    // The last restore put the original pen back, so the red one is no longer selected and can be
    // deleted.
    DeleteObject(red);
}

TEST(GdiClip, RegionsCombineAndSelectAsClips) {
    // The squares overlap in (2, 2)-(4, 4). CombineRgn replaces the contents of its target but
    // does not create it, so out has to exist first.
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), out = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int complexity;
        RECT box;
        // For OR, XOR and DIFF the outside point lies within the bounding box, so it checks the
        // shape and not just the box. In the OR case (5, 1) is in neither square.
        POINT in, outside;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {2, 2, 4, 4}, {3, 3}, {1, 1}},
        {RGN_OR, COMPLEXREGION, {0, 0, 6, 6}, {5, 5}, {5, 1}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 6, 6}, {1, 1}, {3, 3}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 4, 4}, {1, 3}, {3, 3}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 4, 4}, {3, 3}, {4, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
        RECT box{};
        GetRgnBox(out, &box);
        EXPECT_TRUE(Same(box, c.box)) << c.mode;
        EXPECT_TRUE(PtInRegion(out, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y)) << c.mode;
    }

    Canvas canvas(6, 6);
    // The loop left a copy of the first square in out, so the XOR shape has to be built again.
    CombineRgn(out, a, b, RGN_XOR);
    EXPECT_EQ(SelectClipRgn(canvas.dc, out), COMPLEXREGION);
    OffsetRgn(out, 100, 100);  // the clip is a copy
    // XOR cut down to the second square leaves that square without the overlap: columns 4 and 5 in
    // rows 2 and 3, columns 2 to 5 in rows 4 and 5.
    ExtSelectClipRgn(canvas.dc, b, RGN_AND);
    FillAll(canvas, kRed);
    EXPECT_EQ(canvas.Picture(kRed), (Picture{"......", "......", "....##", "....##", "..####", "..####"}));
    EXPECT_EQ(SelectClipRgn(canvas.dc, nullptr), SIMPLEREGION);
    // Zero means that no clip is set, although the handle passed in is a valid region.
    EXPECT_EQ(GetClipRgn(canvas.dc, out), 0);
    for (HRGN r : {a, b, out})
        DeleteObject(r);
}

}  // namespace platform_clip_test
