#include "platform/user/internal/qtmessages.h"

#include "platform/win32/standard_error.h"

#include <QString>
#include <QtGlobal>

namespace platform::user {
namespace {

// Formatted as Qt's own handler formats it (QT_MESSAGE_PATTERN counts).
void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    WriteStandardError(qFormatLogMessage(type, context, message).toStdString() + "\n");
    // Qt ends the process after a fatal one, whatever standard error does.
    if (type == QtFatalMsg)
        FlushStandardError(kLastLinesWait);
}

}  // namespace

void WriteQtMessagesToStandardError() { qInstallMessageHandler(WriteQtMessage); }

}  // namespace platform::user
