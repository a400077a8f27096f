// SignalConfigurationRun is what a run of signal configurations (view
// templates), applied one after another with the same sources and switches,
// leaves of each signal, folded as the configurations come. A test report's
// plot rows, tens of thousands of them, so reach the document as one
// application (IOrvalenDocument::ApplySignalConfigurationRun) and cost one
// pass over its signals instead of one per row.
//
// One configuration, applied: clears every signal's background; shows the
// signals it lists (a reset of visibility hides the others) and writes each
// one's list into its settings; with renumbering, moves the position of
// every signal of the sources one source block (source index × 100,000)
// back, after its list has set it. An empty configuration shows every
// signal of the sources and moves none. So after a run a signal's settings
// hold each key's text from the last list that set it, its background that
// of the last configuration, and its position that of the last list that
// set "ViewPos" (else its own), moved back once per non-empty configuration
// from that one on. The document counts those moves in more than 32 bits.
// One exception: a list that sets "CheckState" sets the visibility with it,
// after the run's; a later configuration listing the signal without that
// key would have shown it, applied alone, but the run keeps the earlier
// state. The report reader never writes that key into a list.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class SignalConfigurationRun {
public:
    using SettingOverrides = std::map<std::wstring, std::wstring>;
    // Directory-block id -> the signal's overrides (null: listed, nothing
    // set), as IOrvalenDocument::ApplySignalConfiguration takes them.
    using Configuration = std::map<std::uint32_t, const SettingOverrides*>;

    // What the run did to one signal it listed.
    struct Listed {
        // Each key's text from the last list that set it; not "Background".
        SettingOverrides settings;
        // "Background" of the list that listed the signal last, if it set one.
        std::optional<std::wstring> background;
        std::int64_t listedAt = 0;  // the configuration that listed it last, counted from 1
        // The non-empty configuration whose list set "ViewPos" last, counted
        // among the non-empty ones from 1; 0 for none.
        std::int64_t placedAt = 0;
    };

    // Folds in one more configuration, applied after those before it.
    void Add(const Configuration& configuration);

    std::int64_t Count() const { return m_count; }
    std::int64_t NonEmptyCount() const { return m_nonEmpty; }
    // The signal of that directory-block id, if a configuration listed it.
    const Listed* Find(std::uint32_t id) const;
    const std::map<std::uint32_t, Listed>& ListedSignals() const { return m_listed; }

    // For a signal of the sources (listed: what Find gave): its visibility
    // after the run, or nothing where the run leaves it as it was.
    std::optional<bool> VisibilityAfter(const Listed* listed, bool resetVisibility) const;
    // The settings the run leaves a listed signal, written once after its
    // background was cleared.
    SettingOverrides SettingsAfter(const Listed& listed) const;
    // How many source blocks renumbering moves a signal of the sources back
    // over the run, after SettingsAfter was written.
    std::int64_t RenumberSteps(const Listed* listed) const;

private:
    std::map<std::uint32_t, Listed> m_listed;
    std::int64_t m_count = 0;
    std::int64_t m_nonEmpty = 0;
    std::int64_t m_lastEmptyAt = 0;  // the last empty configuration, counted from 1; 0 for none
};
