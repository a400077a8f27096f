// CMeasureSection: one collapsible part of the Measure box. The box draws
// the section's title and glyph; the section draws its body and may own
// child controls of the box. The collapsed state lives in the registry
// (section "Settings", one value per section), read on first use and written
// back when the section goes. User-interface thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/afxwin/afxwin.h"
#include "toolboxes/measure/MeasureTexts.h"

class CMeasureSection {
public:
    // copyText: the box's text of the value under the right-click point.
    CMeasureSection(UINT titleId, std::wstring valueName, std::wstring* copyText);
    virtual ~CMeasureSection();
    CMeasureSection(const CMeasureSection&) = delete;
    CMeasureSection& operator=(const CMeasureSection&) = delete;

    virtual std::wstring GetTitle();
    // The body's height in pixels for a line height; the base takes one line.
    virtual int BodyHeight(int lineHeight) const;
    // The width (pixels) the body needs to show its values whole in the
    // fonts on dc; the base needs none.
    virtual int BodyWidth(CDC& dc, CFont* font, CFont* boldFont) const;
    // Draws the body into rect and sets its bottom (rect.top + BodyHeight);
    // the base draws nothing.
    virtual void Draw(CDC* dc, CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
                      std::optional<CPoint> rightClick);
    virtual void CreateControls(CWnd* parent, CFont* font);
    virtual void HideControls();
    // A command of the box; whether the section handled it.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);

    bool IsCollapsed();
    void Collapse();
    void Expand();
    bool HitTitle(CPoint point) const { return m_titleRect.PtInRect(point) != FALSE; }
    void SetTitleRect(const CRect& rect) { m_titleRect = rect; }
    const CRect& GetTitleRect() const { return m_titleRect; }
    void SetCursorValues(const measure::CursorValues* values) { m_values = values; }

    // Draws a value at (x, y). With a right-click point inside its size (or
    // else the text's extent), the value is highlighted and the box's copy
    // text becomes copyText when given, else the text itself.
    void DrawValueText(CDC* dc, int x, int y, const std::wstring& text, std::optional<CSize> size,
                       std::optional<CPoint> rightClick, const std::wstring* copyText);

protected:
    const measure::CursorValues* m_values = nullptr;  // of the paint in progress

private:
    void Load();

    bool m_loaded = false;
    bool m_collapsed = false;
    CRect m_titleRect;
    UINT m_titleId;
    std::wstring m_title;
    std::wstring m_valueName;
    std::wstring* m_copyText;
};
