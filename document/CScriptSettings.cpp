/*
 * Moves script settings between XML and memory so that content without a field of its own survives
 * the round trip. Load puts the known children into fields and the rest into m_kept, one for the
 * settings and one in every parameter; Save writes the fields first and the kept content after
 * them. The two name tables tie both directions together, because they tell Keep which children
 * the fields already cover.
 */
#include "document/CScriptSettings.h"

#include <array>
#include <string_view>

#include "foundation/XmlString.h"

// Setting the current kind again leaves number and text alone. Since a change empties them, the
// kind has to be set before the value is stored, as LoadParameter does.
bool CScriptParamValue::SetKind(std::int32_t kind) {
    if (kind == m_kind)
        return false;
    m_kind = kind;
    m_number = 0;
    m_text.clear();
    return true;
}

namespace {

// Has to match the elements that Save writes: a name missing here would be kept as foreign content
// as well and so be written twice.
constexpr std::array<std::string_view, 8> kSettingsChildren = {
    "Script", "AnalyzeWholeDoc", "ResultsToFile", "ResultFile", "ResultsToFlags", "FlagColor", "ResultsToList",
    "Parameter"};
constexpr std::array<std::string_view, 5> kParameterChildren = {"Name", "DoubleValue", "StringValue", "SignalId",
                                                                "ShowSymbol"};

// A missing element stops at the first operand, so value keeps what it held before.
bool ReadWString(DM::XmlString& reader, const char* name, std::wstring& value) {
    return reader.FindElement(name, false, true) && reader.ReadWString(value);
}
bool ReadBool(DM::XmlString& reader, const char* name, bool& value) {
    return reader.FindElement(name, false, true) && reader.ReadBool(value);
}

// The kind alone decides which value elements are written. A number parameter, for example, gets
// "Name" and "DoubleValue", even if m_signalId is filled.
void SaveParameter(DM::XmlString& writer, const std::wstring& name, const CScriptParamValue& value) {
    writer.OpenElement("Parameter", true);
    value.m_kept.WriteAttributes(writer);
    writer.WriteWTextElement("Name", name.c_str());
    switch (value.GetKind()) {
    case CScriptParamValue::kNumber:
        writer.WriteDoubleElement("DoubleValue", value.m_number);
        break;
    case CScriptParamValue::kText:
        writer.WriteWTextElement("StringValue", value.m_text.c_str());
        break;
    case CScriptParamValue::kSignal:
        writer.WriteWTextElement("SignalId", value.m_signalId.c_str());
        writer.WriteInt64Element("ShowSymbol", value.m_showSymbol ? 1 : 0);
        break;
    default:
        break;
    }
    value.m_kept.WriteChildren(writer);
    writer.CloseElement(true);
}

// Reads the current "Parameter" of settings into scratch; false when it has
// no "Name".
bool LoadParameter(DM::XmlString& settings, std::wstring& name, CScriptParamValue& scratch) {
    DM::XmlString parameter = settings.GetElement(true);
    if (!parameter.FindElement("Name", false, false))
        return false;
    // Keep gets settings, not parameter, because settings still stands on the "Parameter" element
    // itself. It runs after the check for "Name", so a nameless element leaves scratch untouched.
    scratch.m_kept.Keep(settings, kParameterChildren);
    parameter.ReadWString(name);
    // The kind is not stored; it follows from the child that is present. "DoubleValue" wins over
    // "StringValue", and with neither the parameter is a signal, whose two fields are then
    // mandatory.
    if (parameter.FindElement("DoubleValue", false, false)) {
        scratch.SetKind(CScriptParamValue::kNumber);
        parameter.ReadDouble(scratch.m_number);
    } else if (parameter.FindElement("StringValue", false, false)) {
        scratch.SetKind(CScriptParamValue::kText);
        parameter.ReadWString(scratch.m_text);
    } else {
        scratch.SetKind(CScriptParamValue::kSignal);
        ReadWString(parameter, "SignalId", scratch.m_signalId);
        ReadBool(parameter, "ShowSymbol", scratch.m_showSymbol);
    }
    return true;
}

}  // namespace

bool CScriptSettings::Save(DM::XmlString& writer) const {
    writer.OpenElement(kElementName, true);
    m_kept.WriteAttributes(writer);
    writer.WriteWTextElement("Script", m_script.c_str());
    writer.WriteInt64Element("AnalyzeWholeDoc", m_analyzeWholeDoc ? 1 : 0);
    writer.WriteInt64Element("ResultsToFile", m_resultsToFile ? 1 : 0);
    writer.WriteFileName("ResultFile", m_resultFile.c_str());
    writer.WriteInt64Element("ResultsToFlags", m_resultsToFlags ? 1 : 0);
    writer.WriteInt64Element("FlagColor", m_flagColor);
    writer.WriteInt64Element("ResultsToList", m_resultsToList ? 1 : 0);
    // The kept content follows the named parameters, so a nameless parameter that stood between
    // two named ones moves behind them.
    for (const auto& [name, value] : m_parameters)
        SaveParameter(writer, name, value);
    m_kept.WriteChildren(writer);
    return writer.CloseElement(true);
}

bool CScriptSettings::Load(DM::XmlString& reader) {
    if (!reader.FindElement(kElementName, false, true))
        return false;
    // Has to come before EnterElement, while reader stands on the settings element whose
    // attributes and children are to be kept.
    m_kept.Keep(reader, kSettingsChildren);
    DM::XmlString settings(false);
    if (!reader.EnterElement(settings, true))
        return false;
    ReadWString(settings, "Script", m_script);
    ReadBool(settings, "AnalyzeWholeDoc", m_analyzeWholeDoc);
    ReadBool(settings, "ResultsToFile", m_resultsToFile);
    if (settings.FindElement("ResultFile", false, true))
        settings.ReadFileName(m_resultFile);
    ReadBool(settings, "ResultsToFlags", m_resultsToFlags);
    if (settings.FindElement("FlagColor", false, true))
        settings.ReadInt32(m_flagColor);
    ReadBool(settings, "ResultsToList", m_resultsToList);

    // Cleared only once the element has been entered, so the early returns leave the old
    // parameters in place and a second Load does not mix two sets.
    m_parameters.clear();
    CScriptParamValue scratch;
    for (bool found = settings.FindElement("Parameter", false, false); found;
         found = settings.FindElement("Parameter", true, false)) {
        std::wstring name;
        // Of two parameters with the same name the later one wins. "Parameter" is in
        // kSettingsChildren, so Keep passed over the nameless ones and they are added one by one
        // here.
        if (LoadParameter(settings, name, scratch))
            m_parameters[name] = scratch;
        else
            m_kept.KeepChild(settings, "Parameter");
    }
    return reader.GetErrorCount() == 0;
}
