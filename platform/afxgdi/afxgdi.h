// The class library's drawing side: device contexts, drawing objects, and
// ATL's CImage.
#pragma once

#include "platform/afxgdi/dc.h"
#include "platform/afxgdi/gdiobject.h"
#include "platform/afxgdi/image.h"
