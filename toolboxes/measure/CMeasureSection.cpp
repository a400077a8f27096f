/*
 * Supplies what the sections share: a title and a collapsed flag loaded together on first use,
 * default body behaviour for derived sections to override, and the drawing of a value that can be
 * picked by right click. Queries and changes of the flag go through Load first, so the destructor
 * later writes back a state that started from the registry.
 */
#include "toolboxes/measure/CMeasureSection.h"

namespace {

constexpr wchar_t kSettingsSection[] = L"Settings";

}  // namespace

CMeasureSection::CMeasureSection(UINT titleId, std::wstring valueName, std::wstring* copyText)
    : m_titleId(titleId), m_valueName(std::move(valueName)), m_copyText(copyText) {}

CMeasureSection::~CMeasureSection() {
    // A section that was never loaded holds only the default flag; writing it would overwrite the
    // stored state.
    if (!m_loaded)
        return;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kSettingsSection, m_valueName.c_str(), m_collapsed ? 1 : 0);
}

void CMeasureSection::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    CString title;
    title.LoadString(m_titleId);
    m_title = title.GetString();
    if (CWinApp* app = AfxGetApp())
        m_collapsed = app->GetProfileInt(kSettingsSection, m_valueName.c_str(), 0) != 0;
}

std::wstring CMeasureSection::GetTitle() {
    Load();
    return m_title;
}

bool CMeasureSection::IsCollapsed() {
    Load();
    return m_collapsed;
}

void CMeasureSection::Collapse() {
    // Without this, the first later Load would replace the new flag with the registry's value.
    Load();
    m_collapsed = true;
}

void CMeasureSection::Expand() {
    Load();
    m_collapsed = false;
}

int CMeasureSection::BodyHeight(int lineHeight) const { return lineHeight; }

int CMeasureSection::BodyWidth(CDC&, CFont*, CFont*) const { return 0; }

void CMeasureSection::Draw(CDC*, CRect& rect, int lineHeight, CFont*, CFont*, std::optional<CPoint>) {
    rect.bottom = rect.top + BodyHeight(lineHeight);
}

void CMeasureSection::CreateControls(CWnd*, CFont*) {}

void CMeasureSection::HideControls() {}

bool CMeasureSection::OnCommand(WPARAM, LPARAM) { return false; }

void CMeasureSection::DrawValueText(CDC* dc, int x, int y, const std::wstring& text, std::optional<CSize> size,
                                    std::optional<CPoint> rightClick, const std::wstring* copyText) {
    // The colours are put back at the end, so a highlight does not spread to the next value drawn
    // on dc.
    const COLORREF textColour = dc->GetTextColor();
    const COLORREF backColour = dc->GetBkColor();
    if (rightClick) {
        const CSize extent = size ? *size : dc->GetTextExtent(text.c_str(), static_cast<int>(text.size()));
        if (CRect(CPoint(x, y), extent).PtInRect(*rightClick)) {
            if (m_copyText != nullptr)
                *m_copyText = copyText != nullptr ? *copyText : text;
            dc->SetTextColor(backColour);
            dc->SetBkColor(::GetSysColor(COLOR_HIGHLIGHT));
        }
    }
    dc->TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
    dc->SetTextColor(textColour);
    dc->SetBkColor(backColour);
}
