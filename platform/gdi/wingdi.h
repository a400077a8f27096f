// GDI and its companions as the code above calls them: device contexts,
// objects, drawing, text, bitmaps and block transfers (msimg32 too), the
// window manager's drawing helpers, the shell's colour functions, visual
// styles, desktop composition and layered windows.
#pragma once

#include "platform/gdi/objects.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/font.h"
#include "platform/gdi/text.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/uidraw.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/sysicons.h"
#include "platform/gdi/hls.h"
#include "platform/gdi/uxtheme.h"
#include "platform/gdi/dwmapi.h"
#include "platform/gdi/layered.h"
#include "platform/user/paint.h"
