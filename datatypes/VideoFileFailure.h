// Why a video file cannot be shown, in words for the log, from the result
// that opening or decoding it gave.
#pragma once

#include "platform/mfc/afx.h"

// The reason and the code, e.g. "it holds no video stream (0xC00D36B3)".
CString VideoFileFailureText(HRESULT hr);
