#include "platform/mfc/time.h"

std::tm* CTime::GetLocalTm(std::tm* fields) const {
    if (!fields)
        return nullptr;
    std::tm converted{};
    if (_localtime64_s(&converted, &m_time) != 0)
        return nullptr;
    *fields = converted;
    return fields;
}

std::tm* CTime::GetGmtTm(std::tm* fields) const {
    if (!fields)
        return nullptr;
    std::tm converted{};
    if (_gmtime64_s(&converted, &m_time) != 0)
        return nullptr;
    *fields = converted;
    return fields;
}
