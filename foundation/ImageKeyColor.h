// The colour the program's button, tool-bar and list images are drawn on:
// image lists and tool bars take it as transparent. The images' sources
// (resources/images) paint their background in it.
#pragma once

#include "platform/win32/windows.h"

constexpr COLORREF kImageKeyColor = RGB(255, 0, 255);
