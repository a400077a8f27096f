/*
 * Lends the system colour dialog one array of custom colours that outlives each chooser.
 */
#include "controls/CColorChooser.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kCustomColorCount = 16;

std::array<COLORREF, kCustomColorCount>& CustomColors() {
    // Filled on the first call, so no caller can see the array before it is white.
    static std::array<COLORREF, kCustomColorCount> colors = [] {
        std::array<COLORREF, kCustomColorCount> white{};
        white.fill(RGB(255, 255, 255));
        return white;
    }();
    return colors;
}

}  // namespace

CColorChooser::CColorChooser() : m_dialog(0, 0, nullptr) {}

INT_PTR CColorChooser::Choose(COLORREF initial) {
    // Without this flag the dialog would not take rgbResult as its starting colour.
    m_dialog.m_cc.Flags |= CC_RGBINIT;
    m_dialog.m_cc.lpCustColors = GetCustomColors();
    m_dialog.m_cc.rgbResult = initial;
    const INT_PTR result = m_dialog.DoModal();
    m_color = result == IDOK ? m_dialog.GetColor() : initial;
    return result;
}

COLORREF* CColorChooser::GetCustomColors() {
    return CustomColors().data();
}

int CColorChooser::GetCustomColorsSize() {
    return static_cast<int>(sizeof(COLORREF) * kCustomColorCount);
}
