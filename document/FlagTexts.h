// The flag model's texts from the string table, loaded on first use and kept
// for the program's life.
#pragma once

#include <string>

#include "document/Cursors.h"

namespace doc {

// The shown name of measurement flags with an empty stored name: "Dimension".
const std::wstring& DefaultMeasurementName();
// The shown names of groups with an empty stored name, by the group's kind.
const std::wstring& ChainDimensioningName();
const std::wstring& SignalDimensioningName();
// The name of groups made by the "Group" command.
const std::wstring& FlagGroupName();
// The description of a new cursor: "(red cursor)", "(blue cursor)".
const std::wstring& CursorDescription(Cursor cursor);

}  // namespace doc
