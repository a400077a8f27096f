// Reading a file through a shared mapping faults (SIGBUS) when another
// program cuts the file short underneath it. MappedPageGuard turns such a
// fault into a failed read of the one reader that hit it.
#pragma once

#include <absl/functional/function_ref.h>

namespace io {

// Runs read and reports whether it ran to its end: false when it touched a
// mapped page that its file no longer holds. read is abandoned at the faulting
// access, so it must hold nothing that needs releasing while it reads mapped
// memory (no lock, no object it alone owns) and leave its objects fit to be
// used again however far it got. A fault outside any guarded read goes to the
// handler that was there before (by default it ends the process).
bool ReadGuardingMappedPages(absl::FunctionRef<void()> read);

}  // namespace io
