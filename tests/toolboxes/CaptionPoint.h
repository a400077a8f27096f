// Where a person takes hold of a docked tool box: a point of its caption.
#pragma once

#include "toolboxes/CToolBox.h"

namespace toolbox_test {

// A screen point in the middle of a docked box's caption strip, clear of its
// sizing edges at the left and of its buttons at the right.
inline POINT CaptionPoint(const CToolBox& box) {
    CRect window, client;
    box.GetWindowRect(&window);
    box.GetClientRect(&client);
    box.ClientToScreen(&client);
    return POINT{window.left + 3 * CToolBox::kEdgeWidth, client.top - 2 - box.GetCaptionHeight() / 2};
}

}  // namespace toolbox_test
