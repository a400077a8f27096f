// CTimePlugin is the plug-in of the TIME data type: durations as signed
// 32-bit milliseconds. It is the DINT plug-in (drawn, ranged, formatted
// automatically and compared on the raw milliseconds) whose value text is a
// duration; its "Format" group holds "HH:MM:SS" instead of the number
// format.
#pragma once

#include <cstdint>
#include <memory>

#include "datatypes/NumericPlugins.h"

class CBooleanProperty;

namespace plugins {

// The text of a duration of ms milliseconds: "%.3f s" of the seconds from
// 1000 ms on, else "%i ms"; with clock, "[Dd ]HH:MM:SS.mmm" with a leading
// "-" for a negative one. Every int32 value has its text (the magnitude of
// the smallest is taken in 64 bits).
CString FormatDuration(std::int32_t ms, bool clock);

class CTimePlugin : public CDintPlugin {
public:
    explicit CTimePlugin(PluginContext* context);
    ~CTimePlugin() override;

    CString FormatValue(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                        const SampleLayout* sizes, const SampleLayout* offsets) override;
    // DINT's elements (without the number format, whose properties are
    // gone), then "Format" for "HH:MM:SS".
    void SaveSettings(DM::XmlString& writer) override;
    void LoadSettings(DM::XmlString& reader) override;

    CBooleanProperty* GetClockFormatProperty() const { return m_clockFormat; }

private:
    // Removes the number format from "Format" and puts "HH:MM:SS" there.
    void ReplaceNumberFormat();

    CBooleanProperty* m_clockFormat = nullptr;
    // Holds "HH:MM:SS" only where no "Format" group took it.
    std::unique_ptr<CBooleanProperty> m_unlinkedClockFormat;
};

}  // namespace plugins
