// CMarkerStyleComboBox is an owner-drawn drop-down list of the marker shapes,
// drawn by the registered marker image factory; the Properties tool box uses
// it to choose the default marker style. Each entry's item data is its marker
// style (an index into the factory's images).
#pragma once

#include <vector>

#include "platform/afxwin/afxwin.h"
#include "platform/gdiplus/gdiplus.h"

class CMarkerStyleComboBox : public CComboBox {
public:
    CMarkerStyleComboBox();
    ~CMarkerStyleComboBox() override;

    // Makes a drop-down list in the interface font, with the given style, and
    // fills it with the styles 1, 2, 3, 4, 5, 7, 8 and 10 ("Default",
    // 6, 9 and "No marker" are not offered). Without a registered factory
    // the entries have no images. False when the window cannot be made.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

    // Selects the first entry whose style is style; otherwise the selection stays.
    void SelectStyle(int style);

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

private:
    // Text height plus external leading of the interface font, in pixels.
    static int EntryHeight();

    // The factory's shared images, indexed by style; not owned, null without a factory.
    const std::vector<Gdiplus::GpBitmap*>* m_images = nullptr;
};
