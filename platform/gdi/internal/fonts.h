// Logical fonts resolved to the desktop's fonts (ResolvedFont, Resolve in
// platformpainting.h): the painting layer's own parts.
#pragma once

#include "platform/gdi/platformpainting.h"
#include "platform/gdi/text.h"
#include "platform/user/gditypes.h"

#include <QFont>
#include <QString>

#include <memory>

namespace platform::gdi {

// The face names that stand for the interface font.
bool IsInterfaceFace(const std::wstring& face);

}  // namespace platform::gdi
