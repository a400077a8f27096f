// The common controls: one header per control family, with the class names,
// styles, messages and notifications that code sends to those controls or
// receives from them. The controls themselves answer the messages; to any
// other window they are unknown messages.
#pragma once

#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/commoncontrols.h"
#include "platform/controls/edit.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/listbox.h"
#include "platform/controls/header.h"
#include "platform/controls/listview.h"
#include "platform/controls/notifications.h"
#include "platform/controls/progress.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/static.h"
#include "platform/controls/tab.h"
#include "platform/controls/tooltip.h"
#include "platform/controls/trackbar.h"
#include "platform/controls/treeview.h"
#include "platform/controls/updown.h"
