#include "platform/user/internal/qtmessages.h"

#include "platform/win32/standard_error.h"

#include <QString>
#include <QtGlobal>

#include <chrono>

namespace platform::user {
namespace {

// How long a fatal message may wait to be written: Qt ends the process
// after it, whatever standard error does.
constexpr std::chrono::milliseconds kFatalMessageLimit{250};

// Formatted as Qt's own handler formats it (QT_MESSAGE_PATTERN counts).
void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    WriteStandardError(qFormatLogMessage(type, context, message).toStdString() + "\n");
    if (type == QtFatalMsg)
        FlushStandardError(kFatalMessageLimit);
}

}  // namespace

void WriteQtMessagesToStandardError() { qInstallMessageHandler(WriteQtMessage); }

}  // namespace platform::user
