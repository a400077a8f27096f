// The Windows symbols resource scripts use without defining them (window,
// dialog and control styles, dialog button ids, virtual keys, languages,
// version constants), with their documented values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::rc {

std::optional<std::uint32_t> BuiltinSymbol(std::string_view name);

}  // namespace platform::rc
