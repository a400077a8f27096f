// The names of the files a repair writes beside the damaged one: the
// temporary target and the backup of the damaged file. Both end in the trace
// extension (string-table text 131), whatever the damaged file's extension.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/mfc/afx.h"

// The source path without its extension, "_", draw as eight lowercase
// hexadecimal digits, "." and the trace extension: "run_1a2b3c4d.ovtrace".
CString FormatRepairTempPath(LPCWSTR sourcePath, std::uint32_t draw);

// The product of two values of the C runtime's rand, as an unsigned number.
std::uint32_t DrawRepairTempNumber();

// FormatRepairTempPath with numbers from draw, drawn again while a file (or
// folder) of that name exists.
CString ChooseRepairTempPath(LPCWSTR sourcePath, const std::function<std::uint32_t()>& draw = DrawRepairTempNumber);

// The source path without its extension, " - Backup", "." and the trace
// extension; while a file of that name exists, numbered " (2)", " (3)" and so
// on before the extension.
CString ChooseBackupPath(LPCWSTR sourcePath);
