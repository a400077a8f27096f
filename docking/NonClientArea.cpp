/*
 * Converts the client rectangle through screen coordinates into window coordinates, then excludes
 * it from the DC's clip region.
 */
#include "docking/NonClientArea.h"

NonClientRects ClipToNonClientArea(CWnd& window, CDC& windowDc) {
    CRect bounds;
    window.GetWindowRect(&bounds);
    CRect client;
    window.GetClientRect(&client);
    window.ClientToScreen(&client);
    client.OffsetRect(-bounds.left, -bounds.top);
    windowDc.ExcludeClipRect(&client);
    return {CRect(0, 0, bounds.Width(), bounds.Height()), client};
}
