// Calls into code that may throw where the caller only needs to know that it
// failed (an engine, an extension library): what it throws is logged and the
// call answers with the failure value instead.
#pragma once

#include <exception>
#include <utility>

#include "foundation/Log.h"
#include "platform/mfc/afx.h"

// Runs call; an exception from it is logged as "owner: what failed: reason"
// in the category and gives failed.
template <class Call, class Result>
Result CallLoggingFailures(LogCategory category, const wchar_t* owner, const wchar_t* what, Call&& call,
                           Result failed) {
    try {
        return std::forward<Call>(call)();
    } catch (CException* e) {
        wchar_t text[256] = {};
        e->GetErrorMessage(text, 256);
        e->Delete();
        LogMessage(category, L"%s: %s failed: %s", owner, what, text);
    } catch (const std::exception& e) {
        LogMessage(category, L"%s: %s failed: %hs", owner, what, e.what());
    } catch (...) {
        LogMessage(category, L"%s: %s failed", owner, what);
    }
    return failed;
}
