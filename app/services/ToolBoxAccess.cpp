#include "app/services/ToolBoxAccess.h"

CToolBox* GetToolBox(int) { return nullptr; }

CWnd* ShowToolBox(CFrameWnd*, int, bool) { return nullptr; }

void ShowFlagInToolBox(CFrameWnd*, doc::FlagListEntry*) {}

void NotifyToolBoxes(int, const void*, bool) {}
