// The common controls: one header per control family, with the class names,
// styles, messages and notifications that code sends to those controls or
// receives from them. The controls themselves answer the messages; to any
// other window they are unknown messages.
#pragma once

#include "platform/user/controls/button.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/commoncontrols.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/imagelist.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/controls/header.h"
#include "platform/user/controls/listview.h"
#include "platform/user/controls/notifications.h"
#include "platform/user/controls/progress.h"
#include "platform/user/controls/scrollbar.h"
#include "platform/user/controls/static.h"
#include "platform/user/controls/tab.h"
#include "platform/user/controls/tooltip.h"
#include "platform/user/controls/trackbar.h"
#include "platform/user/controls/treeview.h"
#include "platform/user/controls/updown.h"
