// Runs work on the calling thread as its handling of a message that another
// thread sends it, the way another program's request arrives: the other
// thread waits for the answer all the while (InSendMessage holds).
#pragma once

#include <functional>

namespace test {

// Returns once the work ran and the sender has its answer. User-interface
// thread (or any thread with a message queue).
void HandleSentFromAnotherThread(const std::function<void()>& work);

}  // namespace test
