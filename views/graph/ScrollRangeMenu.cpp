/*
 * Loads the document menu from the resources on each call, searches it for the scroll range pop-up
 * by its text, and either reads the text of one entry or shows the pop-up. A local holder owns the
 * menu for the length of the call. The pop-up handle belongs to that menu and dies with it, so it
 * must not be returned or stored.
 */
#include "views/graph/ScrollRangeMenu.h"

#include <array>
#include <cwchar>

#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"

namespace vis::graph {
namespace {

constexpr wchar_t kPopupText[] = L"Scroll &Range";
constexpr UINT kRadioLast = 4;  // the five modes that have an entry

// The document menu, destroyed with the holder.
class DocumentMenu {
public:
    DocumentMenu() : m_menu(LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_ORVALENTYPE))) {}
    ~DocumentMenu() {
        if (m_menu != nullptr)
            DestroyMenu(m_menu);
    }
    // A copy would hold the same handle, and the second destructor would destroy a menu that is
    // already gone.
    DocumentMenu(const DocumentMenu&) = delete;
    DocumentMenu& operator=(const DocumentMenu&) = delete;

    // The pop-up whose entry in one of the top-level menus reads kPopupText.
    HMENU FindScrollRange() const {
        if (m_menu == nullptr)
            return nullptr;
        // GetMenuItemCount returns -1 on failure, which simply ends the loop before its first
        // pass.
        for (int top = 0; top < GetMenuItemCount(m_menu); ++top) {
            HMENU menu = GetSubMenu(m_menu, top);
            if (menu == nullptr)
                continue;
            for (int item = 0; item < GetMenuItemCount(menu); ++item) {
                std::array<wchar_t, 64> text{};
                GetMenuStringW(menu, static_cast<UINT>(item), text.data(), static_cast<int>(text.size()),
                               MF_BYPOSITION);
                // The match is exact, "&" included, so a change of the entry's text in the
                // resource must be repeated in kPopupText.
                if (std::wcscmp(text.data(), kPopupText) == 0)
                    return GetSubMenu(menu, item);
            }
        }
        return nullptr;
    }

private:
    HMENU m_menu;
};

}  // namespace

std::wstring ScrollRangeMenuText(int position) {
    const DocumentMenu menu;
    HMENU popup = menu.FindScrollRange();
    // Positions count from 0: with five entries, 4 is the last valid one and 5 gives an empty
    // text.
    if (popup == nullptr || position < 0 || position >= GetMenuItemCount(popup))
        return {};
    std::array<wchar_t, 128> text{};
    GetMenuStringW(popup, static_cast<UINT>(position), text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
    return text.data();
}

void ShowScrollRangeMenu(HWND owner, POINT at, int mode, UINT align) {
    const DocumentMenu menu;
    HMENU popup = menu.FindScrollRange();
    if (popup == nullptr)
        return;
    CheckMenuRadioItem(popup, 0, kRadioLast, static_cast<UINT>(mode), MF_BYPOSITION);
    TrackPopupMenu(popup, TPM_LEFTBUTTON | align, at.x, at.y, 0, owner, nullptr);
}

}  // namespace vis::graph
