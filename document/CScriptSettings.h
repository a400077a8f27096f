// CScriptSettings are the script analysis settings that a document keeps with
// its trace: the script, where its results go, and its named parameters. The
// program only keeps them: it reads them from the document's record and
// writes them back unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/XmlKeptContent.h"

namespace DM {
class XmlString;
}

// One named parameter of a script: a signal, a number or a text.
class CScriptParamValue {
public:
    static constexpr std::int32_t kSignal = 0;
    static constexpr std::int32_t kNumber = 1;
    static constexpr std::int32_t kText = 2;

    CScriptParamValue() = default;
    virtual ~CScriptParamValue() = default;
    CScriptParamValue(const CScriptParamValue&) = default;
    CScriptParamValue& operator=(const CScriptParamValue&) = default;

    std::int32_t GetKind() const { return m_kind; }
    // A new kind empties the number and the text (the signal fields stay);
    // whether the kind changed.
    bool SetKind(std::int32_t kind);

    double m_number = 0;        // "DoubleValue"
    std::wstring m_text;        // "StringValue"
    bool m_showSymbol = false;  // "ShowSymbol"
    std::wstring m_signalId;    // "SignalId": a signal key in text form
    // The parameter's attributes and other children, written back after it.
    DM::XmlKeptContent m_kept;

private:
    std::int32_t m_kind = kSignal;
};

class CScriptSettings {
public:
    static constexpr const char* kElementName = "ScriptSettings";

    CScriptSettings() = default;
    virtual ~CScriptSettings() = default;
    CScriptSettings(const CScriptSettings&) = default;
    CScriptSettings& operator=(const CScriptSettings&) = default;

    // Reads the mandatory "ScriptSettings" child of the reader's current
    // element; missing fields keep their values and count errors. True when
    // the reader has no errors afterwards. Its attributes, its other children
    // and the parameters without a name are kept as they stood.
    bool Load(DM::XmlString& reader);
    // Writes the "ScriptSettings" element, what Load kept last; the writer's
    // result of closing it.
    bool Save(DM::XmlString& writer) const;

    std::wstring m_script;          // "Script"
    std::wstring m_resultFile;      // "ResultFile"
    std::int32_t m_flagColor = 0;   // "FlagColor"
    bool m_analyzeWholeDoc = true;  // "AnalyzeWholeDoc"
    bool m_resultsToList = true;    // "ResultsToList"
    bool m_resultsToFlags = false;  // "ResultsToFlags"
    bool m_resultsToFile = false;   // "ResultsToFile"
    // By name; saved in this order.
    std::map<std::wstring, CScriptParamValue> m_parameters;

private:
    DM::XmlKeptContent m_kept;
};
