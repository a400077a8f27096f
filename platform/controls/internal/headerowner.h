// Between a list view and the header it makes for its columns.
#pragma once

#include "platform/controls/listview.h"

namespace platform::controls {

// Sent by a header to a list view parent whenever its headings were added,
// removed or resized (lParam: the header), whether or not the parent's own
// handlers let the header's notifications through to the list view.
constexpr UINT kHeaderLayoutChanged = LVM_FIRST + 0xF0;

}  // namespace platform::controls
