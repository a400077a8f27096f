// Image files opened by the bytes of their names.
#pragma once

#include "platform/gdiplus/types.h"

#include <QFile>

#include <memory>

namespace platform::gdiplus {

// The file a GDI+ file name names, opened by the name's own bytes (see
// WideToNative; Qt's file names cannot hold a byte that is not UTF-8): for
// reading, or created or emptied for writing. Null when it does not open.
std::unique_ptr<QFile> OpenNativeFile(const WCHAR* filename, bool write);

}  // namespace platform::gdiplus
