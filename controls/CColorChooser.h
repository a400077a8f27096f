// CColorChooser runs the system colour dialog with the sixteen custom colours
// that the whole program shares (the main frame saves them as the registry
// value "CustomColors" and the application loads them at start-up).
#pragma once

#include "platform/afxwin/commondialogs.h"

class CColorChooser {
public:
    CColorChooser();

    // Runs the dialog starting at initial; IDOK when a colour was chosen.
    // Custom colours defined in the dialog stay in the shared array however
    // it ends.
    INT_PTR Choose(COLORREF initial);
    // The chosen colour after IDOK, else the initial one.
    COLORREF GetColor() const { return m_color; }

    // The program's 16 custom colours (COLORREF), all white at start-up.
    static COLORREF* GetCustomColors();
    // 64: the array's size in bytes, for saving and loading it as one value.
    static int GetCustomColorsSize();

private:
    CColorDialog m_dialog;
    COLORREF m_color = 0;
};
