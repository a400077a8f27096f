// The active document frame of the main window, its document and its view.
// The views are not part of the program yet, so there is no document or view.
#pragma once

class CChildFrame;
class COrvalenDoc;
class COrvalenView;

// The active document frame, or null.
CChildFrame* GetActiveChildFrame();
// The document of the active document frame, or null.
COrvalenDoc* GetActiveOrvalenDoc();
// The active view of the active document frame when it is a COrvalenView, or null.
COrvalenView* GetActiveOrvalenView();

// The getter of a service this program does not have: always null.
template <class Service>
Service* ReturnNull() {
    return nullptr;
}
