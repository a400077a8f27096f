// Runs code that should throw a class library exception and hands back what it
// threw (null when it threw nothing); the caller ends its life with Delete().
#pragma once

#include "platform/mfc/exception.h"

template <class Action>
CException* CaughtException(Action action) {
    try {
        action();
    } catch (CException* e) {
        return e;
    }
    return nullptr;
}

// The SCODE of a COleException that code threw, or 0; the exception is deleted.
template <class Action>
SCODE OleErrorOf(Action action) {
    CException* e = CaughtException(action);
    auto* ole = dynamic_cast<COleException*>(e);
    SCODE sc = ole ? ole->m_sc : 0;
    if (e)
        e->Delete();
    return sc;
}

// What a CFileException that code threw carries; cause -1 when it threw none.
struct FileErrorRecord {
    int cause = -1;
    LONG osError = 0;
    CString fileName;
};

template <class Action>
FileErrorRecord FileErrorOf(Action action) {
    CException* e = CaughtException(action);
    FileErrorRecord record;
    if (auto* file = dynamic_cast<CFileException*>(e))
        record = {file->m_cause, file->m_lOsError, file->m_strFileName};
    if (e)
        e->Delete();
    return record;
}
