/*
 * Checks that FitTextToDCWidth and FitWStringToDCWidth shorten text just as FitTextToWidth does
 * through a GdiRenderer on the same device context. The renderer's text and width are computed
 * first and serve as the expected result for both functions. A pen, brush and font of the test's
 * own stay selected throughout, and their handles are compared after each step, so a call that
 * leaves another object selected is noticed.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/FitTextToWidth.h"
#include "foundation/renderer/GdiRenderer.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/support/PrintStrings.h"

namespace fit_text_to_dc_width_test {

namespace {

struct SelectedObjects {
    HGDIOBJ pen;
    HGDIOBJ brush;
    HGDIOBJ font;
    // Compares handles, so an equal-looking but different object counts as a change.
    bool operator==(const SelectedObjects&) const = default;
};

SelectedObjects Selected(CDC& dc) {
    return {GetCurrentObject(dc.GetSafeHdc(), OBJ_PEN), GetCurrentObject(dc.GetSafeHdc(), OBJ_BRUSH),
            GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT)};
}

}  // namespace

TEST(FitTextToDCWidth, ShortensLikeTheRendererInTheContextsFontAndPutsItsObjectsBack) {
    renderer_test::DibCanvas canvas(400, 60);
    CFont font;
    // A negative height asks for a character height of 20 pixels, not a cell height.
    ASSERT_TRUE(font.CreateFont(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Sans"));
    CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
    CBrush brush(RGB(0, 0, 255));
    CFont* oldFont = canvas.dc.SelectObject(&font);
    CPen* oldPen = canvas.dc.SelectObject(&pen);
    CBrush* oldBrush = canvas.dc.SelectObject(&brush);
    const SelectedObjects before = Selected(canvas.dc);

    struct Case {
        const wchar_t* text;
        int maxWidth;
        bool pathMode;
        bool cutAtStart;
    };
    const Case cases[] = {
        {L"short", 300, false, false},
        {L"a rather long measurement name that cannot fit", 120, false, false},
        {L"a rather long measurement name that cannot fit", 120, false, true},
        {L"/home/user/measurements/2026/trace.ovtrace", 160, true, false},
        {L"/home/user/measurements/2026/trace.ovtrace", 160, true, true},
    };
    for (const Case& c : cases) {
        std::wstring expected = c.text;
        int expectedWidth = 0;
        {
            // The inner block ends the renderer's life before the selected objects are compared
            // and the functions under test use the context.
            common::renderer::GdiRenderer renderer(&canvas.dc);
            expectedWidth =
                common::renderer::FitTextToWidth(expected, &renderer, nullptr, c.maxWidth, c.pathMode, c.cutAtStart);
        }
        ASSERT_EQ(Selected(canvas.dc), before);

        CString text = c.text;
        int width = FitTextToDCWidth(text, &canvas.dc, c.maxWidth, c.pathMode, c.cutAtStart);
        EXPECT_EQ(std::wstring(text.GetString()), expected);
        EXPECT_EQ(width, expectedWidth);
        EXPECT_EQ(width, canvas.dc.GetTextExtent(text).cx) << "measured in the context's own font";
        EXPECT_EQ(Selected(canvas.dc), before);

        // Starts again from the full text, since the call shortens its argument in place.
        std::wstring wide = c.text;
        EXPECT_EQ(FitWStringToDCWidth(wide, &canvas.dc, c.maxWidth, c.pathMode, c.cutAtStart), expectedWidth);
        EXPECT_EQ(wide, expected);
        EXPECT_EQ(Selected(canvas.dc), before);
    }
    // The bold 20-pixel font really is what measured: a long text was cut.
    CString cut = cases[1].text;
    FitTextToDCWidth(cut, &canvas.dc, 120, false, false);
    EXPECT_LT(cut.GetLength(), 20);
    // The returned text must fit as a whole, including whatever marks the cut.
    EXPECT_LE(canvas.dc.GetTextExtent(cut).cx, 120);

    // The old objects go back first, because font, pen and brush are destroyed before the canvas
    // and must not be selected in its context then.
    canvas.dc.SelectObject(oldFont);
    canvas.dc.SelectObject(oldPen);
    canvas.dc.SelectObject(oldBrush);
}

}  // namespace fit_text_to_dc_width_test
