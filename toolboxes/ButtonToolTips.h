// The tooltips of a tool box's buttons, which also show over a disabled one.
#pragma once

#include <span>

#include "controls/CImageButton.h"

// Hands message to tips when they exist. A disabled button gets no mouse
// moves; its box does: the box's mouse move over one of buttons goes to tips
// as that button's, so that the button's tooltip still shows.
void RelayButtonToolTip(CToolTipCtrl& tips, CWnd& box, const MSG& message, std::span<CImageButton> buttons);
