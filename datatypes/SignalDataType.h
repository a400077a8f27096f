// A stored signal's data type id (0 to 24): how its raw samples are laid out and
// which data-type plug-in shows them. The table below it gives each id's display
// name and the size of one sample.
//
//   0 BOOL, 1 BYTE, 2 WORD (BCD), 3 WORD, 4 DWORD (BCD), 5 DWORD, 6 INT (BCD),
//   7 INT, 8 DINT (BCD), 9 DINT, 10 REAL, 11 TIME (milliseconds), 12 ALARM,
//   13 DOUBLE, 14 QWORD, 15 QINT, 16 SIGNED BYTE, 17 CHAR, 18 VIDEO, 19 WCHAR,
//   20 BLOB, 21 STR8, 22 STR16, 23 STR32, 24 URL
#pragma once

#include <cstdint>

#include "platform/mfc/afx.h"

using SignalDataType = std::int32_t;

// The number of ids in the table: 0 .. kSignalDataTypeCount - 1.
inline constexpr SignalDataType kSignalDataTypeCount = 25;

// The family name from the string table, with the bit width where the type has
// a fixed one ("Signed integer (32 bit)"); "Unknown" for any other id. Loaded
// at each call, so a loaded language module supplies the texts.
CString GetDataTypeName(SignalDataType type);

// Bytes of one sample in the sample blocks; 0 for samples of varying length
// (BLOB, the strings, URL) and for any id outside the table.
std::uint32_t GetDataTypeSize(SignalDataType type);
