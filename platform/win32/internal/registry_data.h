// How registry value data passes between a caller's buffer and the stored form
// (the size rules at the top of registry.h).
#pragma once

#include <vector>

#include "platform/win32/types.h"

namespace platform::registry {

// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ: stored as UTF-16, handed over as wchar_t.
bool IsStringType(DWORD type);

// The bytes stored for data handed to RegSetValueExW (data may be null when cbData is 0).
std::vector<BYTE> StoredBytesFromCaller(DWORD type, const BYTE* data, DWORD cbData);

// The size in bytes of the caller's buffer that the stored data needs.
DWORD CallerBufferBytes(DWORD type, const std::vector<BYTE>& stored);

// Fills a caller's buffer from stored data as RegQueryValueExW does: data may be
// null (only the size is asked); size is in the caller's buffer bytes on entry
// and follows the rules of registry.h on return.
LONG CopyToCaller(DWORD type, const std::vector<BYTE>& stored, LPBYTE data, LPDWORD size);

}  // namespace platform::registry
