/*
 * Runs the colour dialog with an answerer in the user's place: it receives the request, may change
 * its colours, and returns whether the dialog ends with OK. The tests go through CColorDialog or
 * call ChooseColorW directly, then compare what the answerer was given with what the caller gets
 * back. The base fixture removes the answerer after each test, so each test sets its own.
 */
#include "AnsweredDialog.h"

#include "platform/afxwin/commondialogs.h"
#include "platform/commdlg/commdlg.h"

#include <gtest/gtest.h>

#include <array>

namespace platform_color_dialog_test {

namespace {

using platform::ColorDialogRequest;

class ColorDialogTest : public AnsweredDialogTest {};

TEST_F(ColorDialogTest, TheChosenColourAndTheCustomColoursComeBack) {
    struct Case {
        const char* what;
        DWORD flags;
        bool ok;
        COLORREF shown;   // the colour selected at the start
        COLORREF result;  // GetColor afterwards
    };
    const COLORREF initial = RGB(10, 20, 30);
    const COLORREF picked = RGB(200, 100, 50);
    // The initial colour is set in every case, but without CC_RGBINIT the dialog starts at black.
    // On Cancel the answerer's pick is dropped and GetColor still gives the initial colour.
    const Case cases[] = {
        {"OK", CC_RGBINIT, true, initial, picked},
        {"Cancel", CC_RGBINIT, false, initial, initial},
        {"OK without an initial colour", 0, true, RGB(0, 0, 0), picked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As the program's colour chooser does: custom colours of its own,
        // shared by every chooser, and the initial colour set on the dialog.
        std::array<COLORREF, 16> shared;
        shared.fill(RGB(255, 255, 255));
        shared[0] = RGB(1, 2, 3);
        std::vector<ColorDialogRequest> asked;
        platform::SetColorDialogAnswerer([&](ColorDialogRequest& r) {
            // Copied before the changes below, so it keeps what the dialog was opened with.
            asked.push_back(r);
            r.color = picked;
            r.customColors[5] = RGB(9, 8, 7);
            return c.ok;
        });
        CColorDialog dialog;
        // Added to the flags already there, not put in their place.
        dialog.m_cc.Flags |= c.flags;
        dialog.m_cc.lpCustColors = shared.data();
        dialog.m_cc.rgbResult = initial;
        EXPECT_EQ(dialog.DoModal(), c.ok ? IDOK : IDCANCEL);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().color, c.shown);
        EXPECT_EQ(asked.front().customColors[0], RGB(1, 2, 3));
        EXPECT_EQ(asked.front().customColors[15], RGB(255, 255, 255));
        EXPECT_EQ(dialog.GetColor(), c.result);
        EXPECT_EQ(shared[5], RGB(9, 8, 7)) << "custom colours stay however the dialog ends";
        EXPECT_EQ(shared[0], RGB(1, 2, 3));
    }
}

TEST_F(ColorDialogTest, ADialogWithoutItsOwnCustomColoursUsesTheSharedWhiteOnes) {
    platform::SetColorDialogAnswerer([](ColorDialogRequest& r) {
        EXPECT_EQ(r.customColors[7], RGB(255, 255, 255));
        r.customColors[7] = RGB(0, 128, 0);
        return true;
    });
    // No flag is set here; the answerer leaves the colour alone, so the one given to the
    // constructor comes back.
    CColorDialog first(RGB(1, 1, 1));
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.GetColor(), RGB(1, 1, 1)) << "a colour other than 0 is selected at the start";
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[7], RGB(0, 128, 0));
    // These colours outlive the dialog, so slot 7 is made white again for whoever uses them next.
    CColorDialog::GetSavedCustomColors()[7] = RGB(255, 255, 255);
}

TEST_F(ColorDialogTest, MalformedRequestsFailWithTheirError) {
    bool asked = false;
    // The assignment also returns true, so a request that got this far would succeed.
    platform::SetColorDialogAnswerer([&](ColorDialogRequest&) { return asked = true; });
    CHOOSECOLORW noColours{};
    noColours.lStructSize = sizeof noColours;
    // This copy has no custom colours either, yet the size error is expected: the size is checked
    // first.
    CHOOSECOLORW wrongSize = noColours;
    wrongSize.lStructSize = 4;
    for (auto [cc, error] : {std::pair{&wrongSize, CDERR_STRUCTSIZE}, std::pair{&noColours, CDERR_INITIALIZATION}}) {
        EXPECT_FALSE(ChooseColorW(cc));
        EXPECT_EQ(CommDlgExtendedError(), error);
    }
    EXPECT_FALSE(asked);
}

}  // namespace

}  // namespace platform_color_dialog_test
