/*
 * Shows DINT samples as durations in milliseconds, leaving everything but the value text and one
 * setting to CDintPlugin. The constructor swaps the inherited number format properties for a
 * single clock switch, which FormatValue reads on each call and passes to FormatDuration.
 */
#include "datatypes/CTimePlugin.h"

#include <cstdlib>

#include "controls/CBooleanProperty.h"
#include "datatypes/PluginPropertyText.h"
#include "datatypes/SampleConversions.h"
#include "foundation/TimeUnits.h"
#include "foundation/XmlString.h"
#include "resources/resource.h"

namespace plugins {

// Without clock, 999 gives "999 ms" and -1500 gives "-1.500 s". With clock, -90061001 has 90061
// whole seconds, which is 1 day, 1 hour, 1 minute and 1 second, so the text is "-1d 01:01:01.001".
CString FormatDuration(std::int32_t ms, bool clock) {
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(ms));
    CString text;
    if (!clock) {
        if (magnitude >= kMillisecondsPerSecond)
            text.Format(L"%.3f s", static_cast<double>(ms) / kMillisecondsPerSecond);
        else
            text.Format(L"%i ms", static_cast<int>(ms));
        return text;
    }
    const std::int64_t seconds = magnitude / kMillisecondsPerSecond;
    const std::int64_t days = seconds / kSecondsPerDay;
    // The sign is written once in front, since all parts below come from the magnitude.
    if (ms < 0)
        text = L"-";
    if (days != 0)
        text.AppendFormat(L"%lldd ", static_cast<long long>(days));
    text.AppendFormat(L"%02d:%02d:%02d.%03d", static_cast<int>(seconds / kSecondsPerHour % kHoursPerDay),
                      static_cast<int>(seconds / kSecondsPerMinute % kMinutesPerHour),
                      static_cast<int>(seconds % kSecondsPerMinute), static_cast<int>(magnitude % kMillisecondsPerSecond));
    return text;
}

CTimePlugin::CTimePlugin(PluginContext* context) : CDintPlugin(context) {
    auto clock = MakePluginProperty<CBooleanProperty>(IDS_PROP_HHMMSS, IDS_PROP_HHMMSS_DESC, false, false);
    // Taken before the move, so the pointer stays valid whether the group or m_unlinkedClockFormat
    // ends up owning the property.
    m_clockFormat = clock.get();
    m_unlinkedClockFormat = std::move(clock);
    ReplaceNumberFormat();
}

CTimePlugin::~CTimePlugin() = default;

void CTimePlugin::ReplaceNumberFormat() {
    CPropertyGroup* format = GetPropertyTree()->FindGroup(LoadText(IDS_GROUP_FORMAT));
    if (format == nullptr)
        return;
    CProperty* numberFormat[] = {m_numberSystem, m_showPrefix, m_groupDigits, m_separator, GetExtraProperty()};
    for (CProperty* property : numberFormat) {
        // Deleted only once the group has let go of it, so the group never keeps a pointer to a
        // freed property.
        if (property != nullptr && format->RemoveProperty(property))
            delete property;
    }
    // Cleared so that these inherited members do not point at deleted properties.
    m_numberSystem = nullptr;
    m_showPrefix = nullptr;
    m_groupDigits = nullptr;
    m_separator = nullptr;
    AddOwnedProperty(*format, std::move(m_unlinkedClockFormat));
}

CString CTimePlugin::FormatValue(const void* samples, int index, bool, bool, const SampleLayout*,
                                 const SampleLayout*) {
    return FormatDuration(plotting::LoadStoredSample(static_cast<const std::int32_t*>(samples), index),
                          m_clockFormat->GetValue());
}

void CTimePlugin::SaveSettings(DM::XmlString& writer) {
    CDintPlugin::SaveSettings(writer);
    writer.WriteInt64Element("Format", m_clockFormat->GetValue() ? 1 : 0);
}

void CTimePlugin::LoadSettings(DM::XmlString& reader) {
    CDintPlugin::LoadSettings(reader);
    std::int64_t number = 0;
    // Settings without this element keep the current choice.
    if (reader.FindElement("Format", false, false) && reader.ReadInt64(number))
        m_clockFormat->SetValue(number != 0);
}

}  // namespace plugins
