#include "platform/controls/tooltip.h"
#include "platform/controls/internal/registration.h"
namespace platform::controls {
void RegisterToolTipClass() {}
}
