// The six character and string plug-ins, one per data type, and the
// factories of the built-in type container.
#pragma once

#include <cstdint>

#include "datatypes/CStringPluginBase.h"
#include "datatypes/NumericCompareFuncs.h"
#include "datatypes/SampleConversions.h"
#include "datatypes/SampleTypes.h"

namespace plugins {

// CHAR (17): one byte per sample; "Show Characters". Compared as SIGNED BYTE.
class CCharPlugin : public CStringPluginBase<CharSample, false>,
                    public NumericCompareFuncs<CharSample, plotting::NoopConversion> {
public:
    explicit CCharPlugin(PluginContext* context);
    UntypedCompareFunction GetCompareFunction(unsigned compareOperator, int operandKind) override;

protected:
    CString SampleText(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                       const SampleLayout* sizes, const SampleLayout* offsets, bool option) const override;
};

// WCHAR (19): one UTF-16 unit per sample; "Show Characters". Compared as WORD.
class CWcharPlugin : public CStringPluginBase<WideCharSample, false>,
                     public NumericCompareFuncs<std::uint16_t, plotting::NoopConversion> {
public:
    explicit CWcharPlugin(PluginContext* context);
    UntypedCompareFunction GetCompareFunction(unsigned compareOperator, int operandKind) override;

protected:
    CString SampleText(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                       const SampleLayout* sizes, const SampleLayout* offsets, bool option) const override;
};

// STR8 (21): 8-bit texts; "UTF-8" (else the ANSI code page), kept only while
// the plug-in lives.
class CStr8Plugin : public CStringPluginBase<std::uint8_t, true> {
public:
    explicit CStr8Plugin(PluginContext* context);

protected:
    CString SampleText(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                       const SampleLayout* sizes, const SampleLayout* offsets, bool option) const override;
};

// STR16 (22): UTF-16 texts.
class CStr16Plugin : public CStringPluginBase<char16_t, true> {
public:
    explicit CStr16Plugin(PluginContext* context);

protected:
    CString SampleText(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                       const SampleLayout* sizes, const SampleLayout* offsets, bool option) const override;
};

// STR32 (23): UTF-32 texts.
class CStr32Plugin : public CStringPluginBase<char32_t, true> {
public:
    explicit CStr32Plugin(PluginContext* context);

protected:
    CString SampleText(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                       const SampleLayout* sizes, const SampleLayout* offsets, bool option) const override;
};

// URL (24): UTF-8 "address|label"; "Show URL" shows the address instead of
// the label.
class CUrlPlugin : public CStringPluginBase<std::uint8_t, true> {
public:
    explicit CUrlPlugin(PluginContext* context);

protected:
    CString SampleText(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                       const SampleLayout* sizes, const SampleLayout* offsets, bool option) const override;
};

}  // namespace plugins
