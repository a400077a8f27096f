// CGuiSignal's "GuiSignal" settings element: written into the storage
// signal's meta data with every save of the document, read at construction,
// and rewritten with a view template's overrides.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string_view>

#include "controls/CBooleanProperty.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/NumericValueRange.h"
#include "document/CGuiSignal.h"
#include "foundation/TimeUnits.h"
#include "foundation/XmlString.h"
#include "platform/win32/utf8.h"
#include "storage/trace/Signal.h"

namespace {

// Turns a signal's display settings into one XML element and back again. Saving writes the
// signal's own values, then its plug-ins in key order, then whatever the last load did not
// recognise, so that foreign content survives a load and a save. Loading applies each value it
// finds and leaves the member alone where an optional one is absent. Overrides use both
// directions: the present settings are saved to a scratch document, copied with replacements and
// loaded again. Saving therefore has to write what loading expects, and a change to one side needs
// the other.
constexpr char kElement[] = "GuiSignal";
constexpr char kPluginElement[] = "Plugin";
constexpr std::uint32_t kSettingsKey = 0;  // meta-data document of the settings
// What LoadSettings reads of the element; "Min" and "Max" beside the older
// "MinMaxProgress".
constexpr std::array<std::string_view, 13> kSettingsChildren = {
    "ViewPos", "ColumnWidth", "CheckState", "Background", "MinMaxProgress", "Min", "Max",
    "Offset", "OriginalOffset", "ShowAxis", "Plugin", "CscIndex", "SelectedType"};
// LoadSettings never reads DirBlockId, but SaveSettings writes a current one. Listing it here
// stops the old attribute from being kept and written a second time.
constexpr std::array<std::string_view, 1> kSettingsAttributes = {"DirBlockId"};

// When the element is missing, the read is skipped and value stays as the caller set it. Callers
// rely on this and put the default, or the present value, in first. The two helpers below work the
// same way.
bool ReadInt32(DM::XmlString& reader, const char* name, std::int32_t& value, bool required) {
    return reader.FindElement(name, false, required) && reader.ReadInt32(value);
}

bool ReadDouble(DM::XmlString& reader, const char* name, double& value, bool required) {
    return reader.FindElement(name, false, required) && reader.ReadDouble(value);
}

bool ReadInt64(DM::XmlString& reader, const char* name, std::int64_t& value, bool required) {
    return reader.FindElement(name, false, required) && reader.ReadInt64(value);
}

// Copies the reader's current child to writer: whole, or with its own
// children replaced by text when an override names it.
void CopyChild(DM::XmlString& reader, const std::string& name, DM::XmlString& writer,
               const std::map<std::string, std::string>& overrides, const std::string& key,
               std::set<std::string>* used) {
    // The key is not always the element's name: for a plug-in's child "Color" under id 1 it is
    // "1/Color", while the signal's own children are looked up by their plain name.
    const auto found = overrides.find(key);
    if (found == overrides.end()) {
        writer.AppendChildMarkup(reader.GetChildMarkup(), true);
        return;
    }
    if (used != nullptr)
        used->insert(key);
    // The attributes stay and the content goes: nested children of an overridden element are
    // dropped, and the override's text stands in their place.
    writer.OpenElement(name.c_str(), true);
    reader.CopyAttributesTo(writer);
    writer.WriteText(found->second.c_str(), false);
    writer.CloseElement(false);
}

// The plug-in's settings, but for the ends of a value range it finds in the
// samples itself (scaling automatic): they follow the data, not a person.
void SavePluginChoices(DM::XmlString& writer, CSignalTypePlugin& plugin) {
    // With no automatic scaling, or with it switched off, the ends of the range are a person's
    // choice and are saved like the rest.
    const CBooleanProperty* automatic = plugin.GetAutoRangeProperty();
    if (automatic == nullptr || !automatic->GetValue()) {
        plugin.SaveSettings(writer);
        return;
    }
    // The plug-in writes its settings in one go, so they go to a scratch document first, under a
    // root element of their own. After the reparse they can be walked child by child, and all but
    // the two range ends are copied.
    DM::XmlString saved(false);
    saved.OpenElement(kPluginElement, true);
    plugin.SaveSettings(saved);
    saved.CloseElement(true);
    saved.Reparse();
    if (!saved.FindElement(kPluginElement, false, true))
        return;
    DM::XmlString settings = saved.GetElement(true);
    std::string name;
    for (bool found = settings.NextElement(name, false); found; found = settings.NextElement(name, true))
        if (name != NumericValueRange::kMinElement && name != NumericValueRange::kMaxElement)
            writer.AppendChildMarkup(settings.GetChildMarkup(), true);
}

}  // namespace

// The built type counts even when the list lacks it, so a plug-in element without a type
// attribute, which LoadPlugin takes as the built type, is accepted.
bool CGuiSignal::IsOfferedType(std::int32_t type) const {
    return std::find(m_typeIds.begin(), m_typeIds.end(), type) != m_typeIds.end() ||
           type == static_cast<std::int32_t>(m_builtType);
}

// Without value ranges the text leaves out what was found in the samples, so it can be compared
// between saves to see whether a person's choices changed.
void CGuiSignal::SaveSettings(DM::XmlString& writer, bool withValueRanges) {
    writer.OpenElement(kElement, true);
    writer.WriteInt64Attribute("DirBlockId", GetDirBlockId());
    // Attributes belong to the start tag, so the kept ones must be written before the first child
    // element.
    m_keptSettings.WriteAttributes(writer);
    writer.WriteInt64Element("ViewPos", m_viewPos);
    writer.WriteInt64Element("ColumnWidth", m_columnWidth);
    // Written as a signed number because LoadSettings reads 32 signed bits: 0xFFFFFFFF goes out as
    // -1 and comes back as the same bits, where 4294967295 would not fit.
    writer.WriteInt64Element("CheckState", static_cast<std::int32_t>(m_checkState));
    writer.WriteInt64Element("Background", m_background ? 1 : 0);
    writer.WriteDoubleElement("Offset", m_timeOffset.GetValue());
    // Left out at zero, which is also what LoadSettings assumes when the element is absent.
    if (GetOriginalOffset() != 0)
        writer.WriteDoubleElement("OriginalOffset", m_originalOffset);
    if (m_axis.HasRange())
        writer.WriteInt64Element("ShowAxis", m_axis.GetAxisProperty()->GetValue() ? 1 : 0);
    writer.WriteInt64Element("CscIndex", m_cscIndex);
    writer.WriteInt64Element("SelectedType", GetTypeId());
    // The plug-ins by (type, id), a kept element in place of its stand-in.
    auto plugin = m_plugins.begin();
    // A merge of two sequences in the same key order. With plug-ins (1,1) and (2,1) and kept
    // elements (2,1) and (7,1), it writes plug-in (1,1), then kept (2,1) while skipping the
    // plug-in of that key, then kept (7,1). No key is written twice.
    auto kept = m_keptPlugins.begin();
    while (plugin != m_plugins.end() || kept != m_keptPlugins.end()) {
        if (plugin == m_plugins.end() || (kept != m_keptPlugins.end() && kept->first <= plugin->first)) {
            writer.AppendChildMarkup(kept->second, true);
            if (plugin != m_plugins.end() && plugin->first == kept->first)
                ++plugin;
            ++kept;
        } else {
            SavePlugin(writer, plugin->first, *plugin->second, withValueRanges);
            ++plugin;
        }
    }
    m_keptSettings.WriteChildren(writer);
    writer.CloseElement(true);
}

void CGuiSignal::SavePlugin(DM::XmlString& writer, std::pair<std::uint32_t, std::uint32_t> key,
                            CSignalTypePlugin& plugin, bool withValueRange) {
    writer.OpenElement(kPluginElement, true);
    writer.WriteInt64Attribute("type", key.first);
    writer.WriteInt64Attribute("id", key.second);
    if (withValueRange) {
        const MinMaxEntry& range = GetMinMaxCache(static_cast<std::int32_t>(key.first));
        writer.OpenElement("MinMax", true);
        writer.WriteInt64Element("Progress", range.progress);
        writer.WriteDoubleElement("Min", range.min);
        writer.WriteDoubleElement("Max", range.max);
        writer.CloseElement(true);
        plugin.SaveSettings(writer);
    } else {
        SavePluginChoices(writer, plugin);
    }
    writer.CloseElement(true);
}

void CGuiSignal::SaveToStorage() {
    DM::XmlString writer(true);
    SaveSettings(writer);
    m_storageSignal->GetMetaData().WriteDocument(kSettingsKey, writer);
}

// False both when nothing was stored for the signal and when the stored document cannot be read;
// in these cases no setting has been touched.
bool CGuiSignal::LoadStoredSettings() {
    DM::MetaDataMap& metaData = m_storageSignal->GetMetaData();
    if (!metaData.Has(kSettingsKey))
        return false;
    DM::XmlString reader(false);
    if (metaData.ReadDocument(kSettingsKey, reader) != DM::StorageResult::Ok)
        return false;
    return LoadSettings(reader);
}

// Serves two layouts: the older one with the three values directly in the settings element, and
// the present one inside a plug-in's "MinMax". The entry is checked only after all three are in,
// since a missing one leaves the cached value beside the new ones.
void CGuiSignal::LoadMinMax(DM::XmlString& reader, std::int32_t type, const char* progressName) {
    MinMaxEntry& entry = GetMinMaxCache(type);
    ReadInt64(reader, progressName, entry.progress, true);
    ReadDouble(reader, "Min", entry.min, true);
    ReadDouble(reader, "Max", entry.max, true);
    ValidateMinMaxCache(entry);
}

void CGuiSignal::LoadPlugin(DM::XmlString& settings) {
    // The built type is the default for an element without a type attribute.
    std::int32_t type = static_cast<std::int32_t>(m_builtType);
    settings.GetAttributeInt32("type", type, false);
    std::int64_t id = 0;
    settings.GetAttributeInt64("id", id, true);
    const auto key = std::make_pair(static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(id));
    // A plug-in of a type the samples cannot be read as (another size) is
    // never made current; its settings go back as they stood.
    if (!IsOfferedType(type)) {
        m_keptPlugins[key] = settings.GetChildMarkup();
        return;
    }
    DM::XmlString plugin = settings.GetElement(true);
    if (plugin.FindElement("MinMax", false, false)) {
        DM::XmlString range = plugin.GetElement(true);
        LoadMinMax(range, type, "Progress");
    }
    // This makes the plug-in current, which is why the settings below are loaded through
    // m_currentPlugin. Each plug-in element loaded thus moves the selection.
    SelectTypePlugin(type, key.second);
    // A stand-in reads none of a missing plug-in's settings: they are kept.
    if (m_standIns.count(key) != 0)
        m_keptPlugins[key] = settings.GetChildMarkup();
    m_currentPlugin->LoadSettings(plugin);
}

bool CGuiSignal::LoadSettings(DM::XmlString& reader) {
    if (!reader.FindElement(kElement, false, true))
        return reader.GetErrorCount() == 0;
    // Whatever is not in the two lists is kept for the next save. A new setting must be added to
    // kSettingsChildren too, or its old element is written again beside the new one.
    m_keptSettings.Keep(reader, kSettingsChildren, kSettingsAttributes);
    // Kept elements of an earlier load would otherwise be saved along with this one's.
    // ApplySettingOverrides loses none by this, because its own save has already written them into
    // the text it loads.
    m_keptPlugins.clear();
    DM::XmlString settings = reader.GetElement(true);
    ReadInt32(settings, "ViewPos", m_viewPos, true);
    ReadInt32(settings, "ColumnWidth", m_columnWidth, true);
    std::int32_t checkState = static_cast<std::int32_t>(m_checkState);
    if (ReadInt32(settings, "CheckState", checkState, true))
        m_checkState = static_cast<std::uint32_t>(checkState);
    if (settings.FindElement("Background", false, true))
        settings.ReadBool(m_background);
    // SaveSettings no longer writes this layout; its range goes to the built type's cache and is
    // saved inside a plug-in's element from then on.
    if (settings.FindElement("MinMaxProgress", false, false))
        LoadMinMax(settings, static_cast<std::int32_t>(m_builtType), "MinMaxProgress");
    double seconds = 0;
    // An offset that is no number of seconds is refused: the old one stays.
    if (ReadDouble(settings, "Offset", seconds, false) && std::isfinite(seconds)) {
        SetTimeOffset(SecondsToNs(seconds));
        // Read back instead of computed again, so it matches whatever SetTimeOffset made of the
        // value.
        m_lastTimeOffset = GetTimeOffset();
    }
    // Without this reset, a missing "OriginalOffset" would take over the value just read for
    // "Offset".
    seconds = 0;
    ReadDouble(settings, "OriginalOffset", seconds, false);
    // The lower bound keeps the earliest sample from landing before time 0: with a minimum time of
    // 5 s, an offset of -8 s becomes -5 s.
    const std::int64_t original = std::clamp(SecondsToNs(seconds), -m_dataSignal->GetMinTime(), kMaxTimeOffset);
    m_originalOffset = static_cast<double>(original) / kNsPerSecond;
    std::int32_t flag = 0;
    if (ReadInt32(settings, "ShowAxis", flag, false))
        m_axis.SetAxisVisible(flag != 0);
    // Has to come before "SelectedType", since loading a plug-in also selects it. If that element
    // is absent or names a type not in the list, the last plug-in loaded stays current.
    for (bool found = settings.FindElement(kPluginElement, false, false); found;
         found = settings.FindElement(kPluginElement, true, false))
        LoadPlugin(settings);
    // Read with 64 bits so that the range check sees the full number; cut to 32 bits first,
    // 4294967296 would pass as 0. An index out of range counts as an error and becomes -1, while a
    // missing element leaves the old index.
    std::int64_t cscIndex = -1;
    if (ReadInt64(settings, "CscIndex", cscIndex, false)) {
        const bool valid = cscIndex >= -1 && cscIndex <= kMaxCscIndex;
        if (!valid)
            settings.AddError();
        m_cscIndex = valid ? static_cast<std::int32_t>(cscIndex) : -1;
    }
    std::int32_t selected = 0;
    if (ReadInt32(settings, "SelectedType", selected, false)) {
        const auto at = std::find(m_typeIds.begin(), m_typeIds.end(), selected);
        if (at != m_typeIds.end()) {
            m_dataType.SetSelection(static_cast<int>(at - m_typeIds.begin()));
            SelectTypePlugin(selected, 1);
        }
    }
    // Colours, visibility and the rest came from the settings.
    NoteChange();
    // False does not mean unchanged: values read before or after an error stay applied.
    return reader.GetErrorCount() == 0;
}

bool CGuiSignal::ApplySettingOverrides(const std::map<std::wstring, std::wstring>& wideOverrides) {
    if (wideOverrides.empty())
        return true;
    std::map<std::string, std::string> overrides;
    for (const auto& [key, text] : wideOverrides)
        overrides[platform::WideToUtf8(key)] = platform::WideToUtf8(text);
    // Starting from the present settings means that whatever no override names is loaded back as
    // it is.
    DM::XmlString saved(false);
    SaveSettings(saved);
    saved.Reparse();
    DM::XmlString q(false);
    if (saved.FindElement(kElement, false, true)) {
        q.OpenElement(kElement, true);
        saved.CopyAttributesTo(q);
        DM::XmlString s = saved.GetElement(true);
        std::string name;
        for (bool found = s.NextElement(name, false); found; found = s.NextElement(name, true)) {
            if (name != kPluginElement) {
                CopyChild(s, name, q, overrides, name, nullptr);
                continue;
            }
            q.OpenElement(kPluginElement, true);
            s.CopyAttributesTo(q);
            std::string id;
            s.GetAttribute("id", id, true);
            // Only the id goes into the prefix, not the type, so "1/Color" applies to the plug-ins
            // with id 1 of every type.
            const std::string prefix = id + "/";
            std::set<std::string> used;
            DM::XmlString plugin = s.GetElement(true);
            std::string childName;
            for (bool child = plugin.NextElement(childName, false); child;
                 child = plugin.NextElement(childName, true))
                CopyChild(plugin, childName, q, overrides, prefix + childName, &used);
            for (auto it = overrides.lower_bound(prefix);
                 it != overrides.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
                if (used.count(it->first) == 0 && DM::XmlString::IsValidName(it->first.c_str()))
                    q.WriteTextElement(it->first.c_str(), it->second.c_str());
            }
            q.CloseElement(true);
        }
        q.CloseElement(true);
    }
    // Checked before loading, so a saved text that cannot be read back leaves the signal's
    // settings as they were.
    if (saved.GetErrorCount() != 0)
        return false;
    q.Reparse();
    return LoadSettings(q);
}
