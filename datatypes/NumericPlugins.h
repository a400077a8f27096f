// The fifteen numeric plug-ins, one per numeric data type, and the factories
// through which the built-in type container makes them.
#pragma once

#include <cstdint>

#include "datatypes/CFloatPluginBase.h"
#include "datatypes/CIntegerPluginBase.h"
#include "datatypes/CNumericPlugin.h"
#include "datatypes/SampleConversions.h"
#include "datatypes/SampleTypes.h"

namespace plugins {

template <class T>
using CPlainIntegerPlugin =
    CNumericPlugin<T, plotting::NoopConversion, CIntegerPluginBase<T, plotting::NoopConversion>>;
template <class T>
using CBcdIntegerPlugin = CNumericPlugin<T, plotting::BcdConversion, CIntegerPluginBase<T, plotting::BcdConversion>>;
template <class T>
using CFloatingPlugin = CNumericPlugin<T, plotting::NoopConversion, CFloatPluginBase<T, plotting::NoopConversion>>;

using CBoolPlugin = CNumericPlugin<BoolSample, plotting::BoolConversion, CBoolPluginBase>;  // 0 BOOL
using CBytePlugin = CPlainIntegerPlugin<std::uint8_t>;                                    // 1 BYTE
using CWordBcdPlugin = CBcdIntegerPlugin<std::uint16_t>;                                  // 2 WORD (BCD)
using CWordPlugin = CPlainIntegerPlugin<std::uint16_t>;                                   // 3 WORD
using CDwordBcdPlugin = CBcdIntegerPlugin<std::uint32_t>;                                 // 4 DWORD (BCD)
using CDwordPlugin = CPlainIntegerPlugin<std::uint32_t>;                                  // 5 DWORD
using CIntBcdPlugin = CBcdIntegerPlugin<std::int16_t>;                                    // 6 INT (BCD)
using CIntPlugin = CPlainIntegerPlugin<std::int16_t>;                                     // 7 INT
using CDintBcdPlugin = CBcdIntegerPlugin<std::int32_t>;                                   // 8 DINT (BCD)
using CDintPlugin = CPlainIntegerPlugin<std::int32_t>;                                    // 9 DINT
using CRealPlugin = CFloatingPlugin<float>;                                               // 10 REAL
using CDoublePlugin = CFloatingPlugin<double>;                                            // 13 DOUBLE
using CQwordPlugin = CPlainIntegerPlugin<std::uint64_t>;                                  // 14 QWORD
using CQintPlugin = CPlainIntegerPlugin<std::int64_t>;                                    // 15 QINT
using CSignedBytePlugin = CPlainIntegerPlugin<std::int8_t>;                               // 16 SIGNED BYTE

}  // namespace plugins
