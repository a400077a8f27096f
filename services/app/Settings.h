// Settings is the settings group "vis" of the graph and table views: how times
// are written, which labels a signal header shows and how signal names are
// shortened, which rows the sample bar shows, and a few display switches. It
// lives in the program's settings container for the program's lifetime and is
// used on the user-interface thread; render workers only read the compact-view
// flag (through the plug-in context) while nothing changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datatypes/DataTypeViewSettings.h"
#include "services/app/ISettings.h"
#include "services/app/NameShortening.h"

namespace vis {

class Settings : public app::ISettings {
public:
    // Flags of GetTimeFormatPattern and GetDurationPattern, applied in this order.
    static constexpr int kWithoutNanoseconds = 0x02;  // a nanosecond format drops to microseconds
    static constexpr int kFinestPrecision = 0x04;     // the nanosecond format of the style
    static constexpr int kWithoutDate = 0x08;         // date-and-time becomes time of day
    static constexpr int kDateOnly = 0x10;            // "%x" alone, before any other flag
    static constexpr int kTotalHours = 0x20;          // an absolute format becomes the total-hours style

    // Label kinds of a signal header's lines.
    static constexpr int kLabelSymbol = 0;
    static constexpr int kLabelName = 1;
    static constexpr int kLabelComment = 2;
    static constexpr int kLabelSourceName = 3;
    static constexpr int kLabelNone = 4;

    static constexpr int kTimeFormatCount = 16;  // 0..7 absolute, 8..15 relative display

    struct TextAndRule {
        std::wstring text;
        NameShortening rule;
    };

    Settings();

    // app::ISettings
    void Reset() override;
    void ReadFromFile(DM::XmlString& reader) override;
    void WriteToFile(DM::XmlString& writer) override;
    void LoadFromRegistry(CRegistryProfile& profile) override;
    void SaveToRegistry(CRegistryProfile& profile) override;

    int GetTimeFormat() const { return m_timeFormat; }
    // The format of the current mode (clamped to 0..15); the mode follows it.
    void SetTimeFormat(int format);
    bool IsRelativeTime() const { return m_relative; }
    // Switches the mode and takes the format kept for it.
    void SetRelativeTime(bool relative);
    // The format that each mode starts with: [0] absolute, [1] relative.
    int GetStoredFormat(bool relative) const { return m_storedFormat[relative ? 1 : 0]; }
    // The mode and the format each mode starts with (absolute 0..7, relative
    // 8..15, clamped there); the current format is the mode's.
    void SetTimeFormats(bool relative, int absoluteFormat, int relativeFormat);

    int GetPrimaryHdrText() const { return m_primaryHdrText; }
    void SetPrimaryHdrText(int kind);
    int GetSecondaryHdrText() const { return m_secondaryHdrText; }
    void SetSecondaryHdrText(int kind);
    const NameShortening& GetSymbolShortening() const { return m_symbolShortening; }
    void SetSymbolShortening(const NameShortening& rule) { m_symbolShortening = rule; }
    const NameShortening& GetNameShortening() const { return m_nameShortening; }
    void SetNameShortening(const NameShortening& rule) { m_nameShortening = rule; }

    int GetLabelBar() const { return m_labelBar; }
    void SetLabelBar(int value) { m_labelBar = value; }
    bool GetRedCurSampleBar() const { return m_redCurSampleBar; }
    void SetRedCurSampleBar(bool on) { m_redCurSampleBar = on; }
    bool GetBlueCurSampleBar() const { return m_blueCurSampleBar; }
    void SetBlueCurSampleBar(bool on) { m_blueCurSampleBar = on; }
    bool GetLastSampleBar() const { return m_lastSampleBar; }
    void SetLastSampleBar(bool on) { m_lastSampleBar = on; }
    bool GetUnitBar() const { return m_unitBar; }
    void SetUnitBar(bool on) { m_unitBar = on; }
    bool GetCurveColorValues() const { return m_curveColorValues; }
    void SetCurveColorValues(bool on) { m_curveColorValues = on; }
    bool GetCompactGraphView() const { return m_dataTypeView.compactGraphView; }
    void SetCompactGraphView(bool on) { m_dataTypeView.compactGraphView = on; }
    AutoFormatFlags GetAutoFormat() const { return m_dataTypeView.autoFormat; }
    void SetAutoFormat(AutoFormatFlags flags) { m_dataTypeView.autoFormat = flags; }
    // CompactGraphView and AutoFormat, where documents point their plug-in
    // context; the address stays for the group's lifetime.
    const DataTypeViewSettings& GetDataTypeViewSettings() const { return m_dataTypeView; }

    // The pattern of the current format as the flags change it.
    std::wstring GetTimeFormatPattern(int flags);
    // The duration pattern of the current format: an absolute format without
    // days for a span below one day, with days otherwise (also without a span).
    std::wstring GetDurationPattern(int flags, std::optional<std::int64_t> spanNs = std::nullopt);
    // Empty for an index beyond the list.
    std::wstring GetAbsoluteTimePattern(int index);
    // Fills both pattern lists from the string table once.
    void LoadTimeFormatPatterns();

    // The largest zoom scale, in pixels per ns, that the current precision
    // allows: about 119 px per second, 122 per ms, 125 per µs, 128 per ns.
    double GetTimeResolution() const;
    // How many of LabelBar, RedCurSampleBar, BlueCurSampleBar, LastSampleBar
    // and UnitBar are on.
    int GetSampleBarRowCount() const;

    // The text of a header line (the primary or the secondary label kind) and
    // the rule that shortens it. Signal gives GetSymbol, GetName, GetComment
    // and GetSourceName as wide text.
    template <class Signal>
    TextAndRule GetHeaderTextAndRule(const Signal& signal, bool primary) const;
    template <class Signal>
    std::wstring GetHeaderText(const Signal& signal, bool primary) const {
        return GetHeaderTextAndRule(signal, primary).text;
    }
    template <class Signal>
    CString GetShortHeaderText(const Signal& signal, bool primary, CDC* dc, int width) const {
        const TextAndRule label = GetHeaderTextAndRule(signal, primary);
        return ShortenSignalName(label.text, dc, width, label.rule);
    }
    template <class Signal>
    CString GetShortTechnicalName(const Signal& signal, CDC* dc, int width) const {
        return ShortenSignalName(std::wstring(signal.GetName()), dc, width, m_nameShortening);
    }
    template <class Signal>
    std::wstring GetShortTechnicalNameW(const Signal& signal, common::renderer::Renderer* renderer,
                                        common::renderer::Font* font, int width) const {
        return ShortenSignalNameW(std::wstring(signal.GetName()), renderer, font, width, m_nameShortening);
    }
    template <class Signal>
    CString GetShortSymbolicName(const Signal& signal, CDC* dc, int width) const {
        return ShortenSignalName(std::wstring(signal.GetSymbol()), dc, width, m_symbolShortening);
    }
    template <class Signal>
    std::wstring GetShortSymbolicNameW(const Signal& signal, common::renderer::Renderer* renderer,
                                       common::renderer::Font* font, int width) const {
        return ShortenSignalNameW(std::wstring(signal.GetSymbol()), renderer, font, width, m_symbolShortening);
    }

private:
    // Implementation details follow.
    struct Key;
    // Every stored value in the order in which the stores write them.
    std::vector<Key> Keys();
    // Keeps the header kinds and the format in range and derives the mode
    // fields from the format, after every load.
    void ClampAndDeriveModes();

    std::vector<std::wstring> m_absolutePatterns;
    std::vector<std::wstring> m_relativePatterns;
    int m_timeFormat = 1;
    int m_storedFormat[2] = {1, 9};
    int m_primaryHdrText = kLabelSymbol;
    int m_secondaryHdrText = kLabelName;
    int m_labelBar = 0;
    bool m_redCurSampleBar = true;
    bool m_blueCurSampleBar = true;
    bool m_lastSampleBar = true;
    bool m_unitBar = false;
    bool m_curveColorValues = false;
    bool m_relative = false;
    NameShortening m_symbolShortening;
    NameShortening m_nameShortening;
    DataTypeViewSettings m_dataTypeView;  // CompactGraphView and AutoFormat
};

template <class Signal>
Settings::TextAndRule Settings::GetHeaderTextAndRule(const Signal& signal, bool primary) const {
    switch (primary ? m_primaryHdrText : m_secondaryHdrText) {
    case kLabelSymbol:
        return {std::wstring(signal.GetSymbol()), m_symbolShortening};
    case kLabelName:
        return {std::wstring(signal.GetName()), m_nameShortening};
    case kLabelComment:
        return {std::wstring(signal.GetComment()), NameShortening{}};
    case kLabelSourceName:
        return {std::wstring(signal.GetSourceName()), NameShortening{}};
    default:
        return {};
    }
}

}  // namespace vis
