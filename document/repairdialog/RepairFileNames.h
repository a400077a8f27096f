// The names of the files a repair writes beside the damaged one: the
// temporary target and the backup of the damaged file. Both end in the trace
// extension (string-table text 131), whatever the damaged file's extension.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/NewFile.h"
#include "platform/mfc/afx.h"

// The source path without its extension, "_", draw as eight lowercase
// hexadecimal digits, "." and the trace extension: "run_1a2b3c4d.ovtrace".
CString FormatRepairTempPath(LPCWSTR sourcePath, std::uint32_t draw);

// Makes the repair's target new and empty at FormatRepairTempPath with a
// number from draw, drawn again while a file, folder or link has that name:
// the repair never writes through what another user put beside a trace in a
// folder others can write, and its number is not to be guessed. Its handle
// goes to the repair, which never opens the name again. It takes the damaged
// file's permissions, which it replaces, and carries the mark of a repair's
// target (platform/win32/ownfilemark.h) while it is one. Nothing, with the
// last error, when no file can be made there.
NewFile CreateRepairTarget(LPCWSTR sourcePath, const std::function<std::uint32_t()>& draw = UnpredictableNumber);

// Deletes the targets that repairs of sourcePath left when their process
// ended before it could (killed, crashed): the files beside it of a target's
// name that carry the mark of a repair's target, unless a repair still holds
// one open. Nothing else of a like name is touched. Their number.
int ClearDeadRepairTargets(LPCWSTR sourcePath);

// The source path without its extension, ending, "." and the trace
// extension; while a file of that name exists, numbered " (2)", " (3)" and so
// on before the extension.
CString ChooseFreePathBeside(LPCWSTR sourcePath, LPCWSTR ending);
// Where the damaged file goes as a backup: ending " - Backup".
CString ChooseBackupPath(LPCWSTR sourcePath);
// Where a repaired file is kept beside its source, which stays at its name:
// ending " - Repaired".
CString ChooseRepairedPath(LPCWSTR sourcePath);
