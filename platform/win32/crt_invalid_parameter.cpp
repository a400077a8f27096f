/*
 * Keeps one process-wide handler in an atomic pointer, so threads may swap it while another
 * reports a refused argument.
 */
#include "platform/win32/crt_invalid_parameter.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<_invalid_parameter_handler> g_handler{nullptr};

}  // namespace

_invalid_parameter_handler _set_invalid_parameter_handler(_invalid_parameter_handler handler) {
    return g_handler.exchange(handler);
}

_invalid_parameter_handler _get_invalid_parameter_handler() { return g_handler.load(); }

void _invalid_parameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file, unsigned int line,
                        std::uintptr_t reserved) {
    // Loaded once into a local, so the pointer tested is also the pointer called.
    if (_invalid_parameter_handler handler = g_handler.load())
        handler(expression, function, file, line, reserved);
    std::abort();
}
