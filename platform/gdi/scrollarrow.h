// The arrow buttons of scroll bars, drawn by DrawFrameControl (uidraw.h):
// DFC_SCROLL with one of these directions draws a raised button with a
// COLOR_BTNTEXT triangle; with DFCS_PUSHED it is framed flat in
// COLOR_3DSHADOW with the triangle one pixel down and right; with
// DFCS_INACTIVE the triangle is embossed (COLOR_3DHIGHLIGHT under
// COLOR_3DSHADOW).
#pragma once

#include "platform/gdi/uidraw.h"

constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
