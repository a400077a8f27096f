// Handles every message waiting in the calling thread's queue, as the
// program's message loop would, and returns once the queue is empty: what
// tests call after simulated input, a posted message or an invalidation.
#pragma once

#include <functional>

#include "platform/user/messagequeue.h"

namespace test {

// Whether key messages are translated into character messages before they
// are dispatched (the message loop does; a few tests dispatch them as they
// came).
enum class KeyMessages { Translate, DispatchOnly };

void PumpMessages(KeyMessages keys = KeyMessages::Translate);

// As above, but each message goes to handledFirst before it is translated:
// when that returns true it has handled the message (a dialog's or property
// sheet's pre-translation, a frame's accelerators) and it is not dispatched.
void PumpMessages(const std::function<bool(MSG&)>& handledFirst);

}  // namespace test
