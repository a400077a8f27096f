// ReportTextBudget turns a test report's texts (UTF-8) into the wide texts
// that flags, flag groups and import messages keep, at a bounded cost however
// long the report makes them: each text is cut to kMaxTextBytes, and once an
// import has handed out kBudgetBytes, every further text to kMinTextBytes. A
// cut text ends in an ellipsis ("…") and is cut at a character boundary.
// One budget belongs to one import, on the thread that runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "import/reader/Utf8Prefix.h"

class ReportTextBudget {
public:
    // Bytes of UTF-8, the ellipsis included. 64 KiB: a page of text,
    // far beyond any name or description a reader takes in.
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;
    // All texts of one import: with 9,950 flags of two texts each, 64 KiB
    // apiece would come to 1.2 GiB of UTF-8 (and four times that as wide text).
    static constexpr std::size_t kBudgetBytes = 8 * 1024 * 1024;
    // What each text keeps once the budget is spent: a readable line.
    static constexpr std::size_t kMinTextBytes = 256;

    // The parts one after another as wide text, cut to what this text may
    // take; invalid UTF-8 becomes U+FFFD.
    std::wstring Take(std::initializer_list<std::string_view> parts);
    std::wstring Take(std::string_view text) { return Take({text}); }

    // Texts cut so far.
    std::int64_t CutCount() const { return m_cut; }

private:
    std::size_t m_left = kBudgetBytes;
    std::int64_t m_cut = 0;
};
