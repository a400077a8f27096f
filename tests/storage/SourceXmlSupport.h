// "Source" documents put together for tests, and the sources they load into.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XmlString.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace test {

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// The content of a "Signal" element, one child per field; every required
// field is there unless removed.
class SignalFields {
public:
    SignalFields& With(const std::string& name, const std::string& value) {
        for (auto& field : m_fields)
            if (field.first == name) {
                field.second = value;
                return *this;
            }
        m_fields.emplace_back(name, value);
        return *this;
    }
    SignalFields& Without(const std::string& name) {
        std::erase_if(m_fields, [&](const auto& field) { return field.first == name; });
        return *this;
    }
    std::string Xml() const {
        std::string xml;
        for (const auto& [name, value] : m_fields)
            xml += "<" + name + ">" + value + "</" + name + ">";
        return xml;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_fields = {
        {"Name", "Speed"},       {"Type", "5"},        {"SampleSize", "4"},     {"IsVaryingSize", "0"},
        {"MinTime", "1000"},     {"MaxTime", "2001"},  {"Samples", "100"},      {"DirBlockId", "26"},
        {"DataBlockId", "28"},   {"TimeBlockId", "27"},
    };
};

inline std::string SignalElement(const std::string& index, const SignalFields& fields = {}) {
    return "<Signal index=\"" + index + "\">" + fields.Xml() + "</Signal>";
}

// A "Source" document with the given elements after its name, type name and
// type index.
inline std::string SourceXml(const std::string& rest = "", const std::string& name = "CAN 1") {
    return kDeclaration + "<Source><Name>" + name + "</Name><TypeName>Bus</TypeName><TypeIndex>3</TypeIndex>" +
           rest + "</Source>";
}

inline std::unique_ptr<DM::Source> LoadSource(DM::Trace& trace, const std::string& xml, std::uint32_t slot = 0,
                                              std::uint32_t configBlockId = 2) {
    DM::XmlString reader = DM::XmlString::XmlStringFromText(xml.c_str(), true);
    return DM::Source::LoadFromXml(reader, configBlockId, &trace, slot);
}

// Puts the signal elements into each "Source" document of a trace file's XML
// blocks (by block id; sourceBlocks in slot order), and rewrites each document
// in the form the source writes it. Signals come with recordings; this is how
// a test gives a trace made through a handle its signals.
inline void AddSignalsToSources(std::map<std::uint32_t, std::string>& blocks,
                                const std::vector<std::uint32_t>& sourceBlocks, const std::string& signals) {
    DM::Trace scratch;
    for (std::size_t i = 0; i < sourceBlocks.size(); ++i) {
        std::string& xml = blocks[sourceBlocks[i]];
        xml.insert(xml.rfind("</Source>"), signals);
        auto source = LoadSource(scratch, xml, static_cast<std::uint32_t>(i));
        ASSERT_NE(source, nullptr);
        xml = source->WriteXml().GetText();
    }
}

}  // namespace test
