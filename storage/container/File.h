// File is the file type that owners declare.
#pragma once

#include "storage/container/Win32File.h"

namespace io {

class File : public Win32File {};

}  // namespace io
