// The state a command's entry shows in a frame's menu once its pop-up opens,
// as the frame's pop-up update leaves it.
#pragma once

#include <optional>

#include "platform/afxwin/afxwin.h"

namespace app_test {

struct EntryState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const EntryState&) const = default;
};

// Enabled and checked; nothing when no pop-up of the menu (at any depth) holds the command.
inline std::optional<EntryState> MenuEntryState(CFrameWnd* frame, HMENU menu, UINT id) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        HMENU popup = ::GetSubMenu(menu, i);
        if (popup == nullptr)
            continue;
        for (int j = 0; j < ::GetMenuItemCount(popup); ++j) {
            if (::GetMenuItemID(popup, j) != id)
                continue;
            frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), i);
            const UINT state = ::GetMenuState(popup, id, MF_BYCOMMAND);
            return EntryState{(state & (MF_GRAYED | MF_DISABLED)) == 0, (state & MF_CHECKED) != 0};
        }
        if (std::optional<EntryState> inner = MenuEntryState(frame, popup, id))
            return inner;
    }
    return std::nullopt;
}

}  // namespace app_test
