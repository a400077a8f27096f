// The signal mapping a recording program leaves in a trace, as a test
// report's plot refers to it, written into a trace for tests and benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/MetaDataMappings.h"
#include "foundation/XmlString.h"
#include "platform/win32/utf8.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace test {

// The uuid under which a report's plot names the signals of a trace that
// MapSignals mapped.
constexpr char kMappedTraceUuid[] = "T";

// Gives the trace the signal mapping: key "T/<name>" per signal. The names in
// storage order; none when the trace could not be opened or written.
inline std::vector<std::string> MapSignals(const std::filesystem::path& trace) {
    DM::Trace file;
    if (file.Open(platform::NativeToWide(trace.native()).c_str(), false, false) != DM::StorageResult::Ok)
        return {};
    std::vector<std::string> names;
    std::string mapping = "<SignalMapping>";
    for (std::uint32_t s = 0; s < file.GetSourceCount(); ++s) {
        DM::Source* source = file.GetSource(s);
        for (std::uint32_t i = 0; source && i < source->GetSignalCount(); ++i) {
            DM::Signal* signal = source->GetSignal(i);
            if (!signal)
                continue;
            names.push_back(platform::WideToUtf8(signal->GetName()));
            const std::uint32_t id = signal->GetKey()->DirBlockId;
            mapping += std::string("<Signal><Key>") + kMappedTraceUuid + "/" + names.back() + "</Key><DirBlockId>" +
                       std::to_string(id) + "</DirBlockId></Signal>";
        }
    }
    mapping += "</SignalMapping>";
    DM::XmlString document = DM::XmlString::XmlStringFromText(mapping.c_str(), true);
    const bool written = file.GetMetaData().WriteDocument(doc::kSignalMappingKey, document) == DM::StorageResult::Ok;
    if (file.Close() != DM::StorageResult::Ok || !written)
        return {};
    return names;
}

}  // namespace test
