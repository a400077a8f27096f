// The flag list's in-place edits.
#include "toolboxes/flags/CFlagListCtrl.h"

void CFlagListCtrl::BeginEdit(int) {}
