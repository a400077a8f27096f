// What the user is told of a file they chose (an export, the changes kept
// where they chose) that ReplaceWhenWritten did not write: why, naming the
// file, the folder or the link concerned, and whether the file was left as
// it was.
#pragma once

#include "foundation/NewFile.h"

// The sentence for a failed outcome of ReplaceWhenWritten(chosen, ...).
CString WhyNotReplaced(const ReplaceOutcome& outcome, LPCWSTR chosen);
