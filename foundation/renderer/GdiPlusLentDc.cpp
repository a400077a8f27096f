/*
 * Borrows the device context of a GDI+ graphics in the constructor and returns it in the
 * destructor. On request the graphics' clip is turned into a GDI region and combined with the
 * context's own, which is selected again before release. During the loan, GDI+ calls on the same
 * graphics fail as busy, so the scope should be short.
 */
#include "foundation/renderer/GdiPlusLentDc.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace common::renderer {

namespace {

// The graphics' clip as a new GDI region; null when it is infinite or cannot
// be read.
HRGN ClipAsRegion(GpGraphics* graphics) {
    GpRegion* region = nullptr;
    if (GdipCreateRegion(&region) != Ok)
        return nullptr;
    HRGN gdiRegion = nullptr;
    if (GdipGetClip(graphics, region) == Ok)
        GdipGetRegionHRgn(region, graphics, &gdiRegion);
    GdipDeleteRegion(region);
    return gdiRegion;
}

}  // namespace

GdiPlusLentDc::GdiPlusLentDc(GpGraphics* graphics, Clip clip) : m_graphics(graphics) {
    // Read before GdipGetDC, since the graphics is busy once its context is out.
    HRGN graphicsClip = clip == Clip::Apply ? ClipAsRegion(graphics) : nullptr;
    if (GdipGetDC(graphics, &m_dc) != Ok)
        m_dc = nullptr;
    if (m_dc && clip == Clip::Apply) {
        m_ownClip = CreateRectRgn(0, 0, 0, 0);
        if (GetClipRgn(m_dc, m_ownClip) != 1) {
            DeleteObject(m_ownClip);
            m_ownClip = nullptr;
        }
        if (graphicsClip)
            ExtSelectClipRgn(m_dc, graphicsClip, m_ownClip ? RGN_AND : RGN_COPY);
        m_clipSelected = true;
    }
    // Selecting made a copy, so the region can go now.
    if (graphicsClip)
        DeleteObject(graphicsClip);
}

GdiPlusLentDc::~GdiPlusLentDc() {
    if (!m_dc)
        return;
    if (m_clipSelected) {
        SelectClipRgn(m_dc, m_ownClip);
        if (m_ownClip)
            DeleteObject(m_ownClip);
    }
    GdipReleaseDC(m_graphics, m_dc);
}

}  // namespace common::renderer
