// Shortening a text with "..." to fit a width on a device context.
#pragma once

#include <string>

#include "platform/afxwin/afxwin.h"

// Shortens text in place (see common::renderer::FitTextToWidth) until it fits
// maxWidth pixels in the device context's current font, and returns the final
// width. The context keeps its pen, brush and font.
int FitTextToDCWidth(CString& text, CDC* dc, int maxWidth, bool pathMode, bool cutAtStart);
int FitWStringToDCWidth(std::wstring& text, CDC* dc, int maxWidth, bool pathMode, bool cutAtStart);
