#include "app/services/ActiveWindows.h"

CChildFrame* GetActiveChildFrame() { return nullptr; }

COrvalenDoc* GetActiveOrvalenDoc() { return nullptr; }

COrvalenView* GetActiveOrvalenView() { return nullptr; }
