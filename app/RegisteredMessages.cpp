/*
 * Registers two window messages by name on first use and keeps each number in a function-local
 * static.
 */
#include "app/RegisteredMessages.h"

#include "platform/user/winuser.h"

UINT GetExternalUpdateAllViewsMessage() {
    static const UINT message = RegisterWindowMessageW(L"ExternalUpdateAllViews");
    return message;
}

UINT GetTaskbarButtonCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}
