/*
 * Builds, compares and prints the names that resources are filed under; Text folds the case once,
 * so that comparing needs no folding.
 */
#include "platform/resources/compiler/resources.h"

#include <tuple>

#include "platform/win32/casefold.h"
#include "platform/win32/utf8.h"

namespace platform::rc {

ResourceName ResourceName::Text(const std::wstring& text) { return ResourceName{false, 0, FoldCase(text)}; }

bool ResourceName::operator==(const ResourceName& other) const {
    return isOrdinal == other.isOrdinal && ordinal == other.ordinal && text == other.text;
}

// The flag is negated because false sorts before true: ordinal 65535 comes ahead of the text "A".
bool ResourceName::operator<(const ResourceName& other) const {
    return std::make_tuple(!isOrdinal, ordinal, WideToUtf8(text)) <
           std::make_tuple(!other.isOrdinal, other.ordinal, WideToUtf8(other.text));
}

std::string ResourceName::Describe() const {
    return isOrdinal ? std::to_string(ordinal) : "\"" + WideToUtf8(text) + "\"";
}

}  // namespace platform::rc
