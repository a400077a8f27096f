/*
 * Both overloads share one loop, which takes messages until PeekMessageW finds none, those posted
 * by handlers meanwhile included, and offers each to the callback, if there is one, before
 * translating and dispatching it.
 */
#include "tests/support/PumpMessages.h"

namespace test {

namespace {

void Pump(KeyMessages keys, const std::function<bool(MSG&)>* handledFirst) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (handledFirst && (*handledFirst)(msg))
            continue;
        if (keys == KeyMessages::Translate)
            ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

void PumpMessages(KeyMessages keys) { Pump(keys, nullptr); }

void PumpMessages(const std::function<bool(MSG&)>& handledFirst) {
    Pump(KeyMessages::Translate, &handledFirst);
}

}  // namespace test
