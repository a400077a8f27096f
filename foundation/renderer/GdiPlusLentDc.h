// The device context of a GDI+ graphics, lent for GDI calls (pixels, DIBs,
// filters, text) and given back when the object goes. With the clip, the
// graphics' clip is selected into the context for the calls (within the
// context's own clip region, if it has one), and the context's own clip
// region comes back afterwards, so nothing of the loan stays behind.
#pragma once

#include "platform/gdi/wingdi.h"
#include "platform/gdiplus/gdiplus.h"

namespace common::renderer {

class GdiPlusLentDc {
public:
    enum class Clip { Ignore, Apply };

    GdiPlusLentDc(Gdiplus::GpGraphics* graphics, Clip clip);
    ~GdiPlusLentDc();
    GdiPlusLentDc(const GdiPlusLentDc&) = delete;
    GdiPlusLentDc& operator=(const GdiPlusLentDc&) = delete;

    // Null when the graphics gives no device context (none, or busy).
    HDC Get() const { return m_dc; }

private:
    Gdiplus::GpGraphics* m_graphics;
    HDC m_dc = nullptr;
    bool m_clipSelected = false;
    HRGN m_ownClip = nullptr;  // the context's clip region before the loan, or null for none
};

}  // namespace common::renderer
