/*
 * Forwards page requests to one process-wide handler; installing another returns the former, so a
 * caller can restore it.
 */
#include "services/app/ProgramOptions.h"

#include <utility>

namespace {
ProgramOptionsHandler g_handler = nullptr;
}  // namespace

ProgramOptionsHandler SetProgramOptionsHandler(ProgramOptionsHandler handler) {
    return std::exchange(g_handler, handler);
}

void ShowProgramOptions(int page) {
    if (g_handler != nullptr)
        g_handler(page);
}
