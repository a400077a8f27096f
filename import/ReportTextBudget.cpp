/*
 * Joins a text's parts, cuts the result to what the import's remaining budget allows, charges the
 * kept bytes to it and returns them as wide text.
 */
#include "import/ReportTextBudget.h"

#include <algorithm>

#include "platform/win32/utf8.h"

std::wstring ReportTextBudget::Take(std::initializer_list<std::string_view> parts) {
    const std::size_t allowed = std::clamp(m_left, kMinTextBytes, kMaxTextBytes);
    std::size_t total = 0;
    for (std::string_view part : parts)
        total += part.size();
    std::string text;
    if (total <= allowed) {
        text.reserve(total);
        for (std::string_view part : parts)
            text += part;
    } else {
        // Only what can be kept is copied, however long the parts are.
        text.reserve(allowed);
        for (std::string_view part : parts) {
            text += part.substr(0, allowed - text.size());
            if (text.size() == allowed)
                break;
        }
        text = std::string(Utf8Prefix(text, allowed - kUtf8Ellipsis.size())) + std::string(kUtf8Ellipsis);
        ++m_cut;
    }
    // Stops at zero instead of wrapping: with 100 left a text may still keep 256 bytes, and m_left
    // becomes 0.
    m_left -= std::min(m_left, text.size());
    return platform::Utf8ToWide(text);
}
