#include "datatypes/SignalConfigurationRun.h"

namespace {

// The setting keys whose effect the document undoes or builds on between
// two configurations (see the header).
constexpr wchar_t kBackgroundKey[] = L"Background";
constexpr wchar_t kPositionKey[] = L"ViewPos";

}  // namespace

void SignalConfigurationRun::Add(const Configuration& configuration) {
    ++m_count;
    if (configuration.empty()) {
        m_lastEmptyAt = m_count;
        return;
    }
    ++m_nonEmpty;
    for (const auto& [id, list] : configuration) {
        Listed& listed = m_listed[id];
        listed.listedAt = m_count;
        listed.background.reset();
        if (list == nullptr)
            continue;
        for (const auto& [key, text] : *list) {
            if (key == kBackgroundKey)
                listed.background = text;
            else
                listed.settings[key] = text;
        }
        if (list->count(kPositionKey) != 0)
            listed.placedAt = m_nonEmpty;
    }
}

const SignalConfigurationRun::Listed* SignalConfigurationRun::Find(std::uint32_t id) const {
    const auto found = m_listed.find(id);
    return found == m_listed.end() ? nullptr : &found->second;
}

std::optional<bool> SignalConfigurationRun::VisibilityAfter(const Listed* listed, bool resetVisibility) const {
    if (m_count == 0)
        return std::nullopt;
    // A reset of visibility leaves what the last configuration said: an
    // empty one shows every signal, another only those it lists.
    if (resetVisibility)
        return m_lastEmptyAt == m_count || (listed != nullptr && listed->listedAt == m_count);
    // Without, configurations only ever show.
    if (m_lastEmptyAt != 0 || listed != nullptr)
        return true;
    return std::nullopt;
}

SignalConfigurationRun::SettingOverrides SignalConfigurationRun::SettingsAfter(const Listed& listed) const {
    SettingOverrides settings = listed.settings;
    if (listed.listedAt == m_count && listed.background)
        settings[kBackgroundKey] = *listed.background;
    return settings;
}

std::int64_t SignalConfigurationRun::RenumberSteps(const Listed* listed) const {
    if (listed == nullptr || listed->placedAt == 0)
        return m_nonEmpty;
    return m_nonEmpty - listed->placedAt + 1;
}
