// Qt's own warnings take the layer's way to standard error: Qt would write
// them there itself, and wait for it.
#pragma once

namespace platform::user {

// Installs the handler of Qt's messages; before the application is made.
void WriteQtMessagesToStandardError();

}  // namespace platform::user
