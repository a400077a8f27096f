// The Windows symbols resource scripts use without defining them (window,
// dialog and control styles, dialog button ids, virtual keys, languages,
// version constants), with the values the layer's headers declare.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::rc {

std::optional<std::uint32_t> BuiltinSymbol(std::string_view name);

}  // namespace platform::rc
