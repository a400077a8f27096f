// The C run time's invalid-parameter handler: the function that a checked
// run-time call runs when it is handed an argument it refuses. Without one
// installed the process ends, as the run time's default does.
#pragma once

#include <cstdint>

using _invalid_parameter_handler = void (*)(const wchar_t* expression, const wchar_t* function,
                                            const wchar_t* file, unsigned int line, std::uintptr_t reserved);

// Installs the handler for the whole process; the previous one, or null.
_invalid_parameter_handler _set_invalid_parameter_handler(_invalid_parameter_handler handler);
_invalid_parameter_handler _get_invalid_parameter_handler();

// What a checked run-time call does with a refused argument: the installed
// handler runs (it may throw); without one, or when it returns, the process
// ends with abort().
[[noreturn]] void _invalid_parameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                                     unsigned int line, std::uintptr_t reserved);
