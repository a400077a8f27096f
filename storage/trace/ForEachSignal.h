// Visits every signal of every source of an open trace, in slot order.
#pragma once

#include <cstdint>

#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace DM {

template <class Visit>
void ForEachSignal(Trace& trace, Visit visit) {
    for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
        Source* source = trace.GetSource(slot);
        for (std::uint32_t k = 0; source != nullptr && k < source->GetSignalCount(); ++k)
            if (Signal* signal = source->GetSignal(k))
                visit(*signal);
    }
}

}  // namespace DM
