// The standard and common controls, one header per family.
#pragma once

#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/commoncontrols.h"
#include "platform/controls/edit.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/listbox.h"
#include "platform/controls/progress.h"
#include "platform/controls/scrollbarcontrol.h"
#include "platform/controls/static.h"
#include "platform/controls/tooltip.h"
#include "platform/user/commctrl.h"
