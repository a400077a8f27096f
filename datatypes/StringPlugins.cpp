/*
 * Turns one stored sample into the text a row shows, for six character and string types. Each
 * class hands its single option to CStringPluginBase and overrides SampleText, which locates the
 * sample's bytes and leaves the decoding to string_text. Character samples have a fixed width and
 * are found by index alone; string samples vary in length and are found through the offsets and
 * sizes tables.
 */
#include "datatypes/StringPlugins.h"

#include <cstring>

#include "datatypes/StringSampleText.h"
#include "foundation/TextHelpers.h"
#include "resources/resource.h"

namespace plugins {

namespace {

constexpr CTextRowPlugin::Option kShowCharacters{IDS_PROP_SHOW_CHARACTERS, IDS_PROP_SHOW_CHARACTERS_DESC, true,
                                                 "Chars"};
// Not saved: every new plug-in starts with UTF-8.
constexpr CTextRowPlugin::Option kUtf8{IDS_PROP_UTF8, IDS_PROP_UTF8_DESC, true, nullptr};
// Starts off, so a URL row shows labels until the option is switched on.
constexpr CTextRowPlugin::Option kShowUrl{IDS_PROP_SHOW_URL, IDS_PROP_SHOW_URL_DESC, false, "ShowURL"};
constexpr CTextRowPlugin::Option kNoOption{};

// The bytes of sample index of a block of varying-length samples.
const std::uint8_t* SampleBytes(const void* samples, const CSignalTypePlugin::SampleLayout* offsets, int index) {
    // The offset is added to a byte pointer, so offsets count bytes, not characters, for the
    // UTF-16 and UTF-32 types too.
    return static_cast<const std::uint8_t*>(samples) + (*offsets)[static_cast<std::size_t>(index)];
}

std::uint32_t SampleSize(const CSignalTypePlugin::SampleLayout* sizes, int index) {
    return (*sizes)[static_cast<std::size_t>(index)];
}

// Runs on the decoded text, so control characters are matched as characters and not as bytes of an
// encoding. The by-value parameter is the copy that gets changed.
CString Shown(CString text, bool showControlCharacters) {
    if (showControlCharacters)
        ShowControlCharacters(text);
    return text;
}

}  // namespace

CCharPlugin::CCharPlugin(PluginContext* context) : CStringPluginBase(context, kShowCharacters) {}

// The two character types are compared as numbers, through the functions of their
// NumericCompareFuncs base; the string types below override nothing here.
UntypedCompareFunction CCharPlugin::GetCompareFunction(unsigned compareOperator, int operandKind) {
    return SelectFunction(compareOperator, operandKind);
}

// The layouts stay unnamed because sample index is simply byte index. Control characters are
// handled by escapeCharacters inside CharText, so that flag is ignored as well.
CString CCharPlugin::SampleText(const void* samples, int index, bool, bool escapeCharacters, const SampleLayout*,
                                const SampleLayout*, bool option) const {
    return string_text::CharText(static_cast<const std::uint8_t*>(samples)[index], option, escapeCharacters);
}

CWcharPlugin::CWcharPlugin(PluginContext* context) : CStringPluginBase(context, kShowCharacters) {}

UntypedCompareFunction CWcharPlugin::GetCompareFunction(unsigned compareOperator, int operandKind) {
    return SelectFunction(compareOperator, operandKind);
}

CString CWcharPlugin::SampleText(const void* samples, int index, bool, bool escapeCharacters, const SampleLayout*,
                                 const SampleLayout*, bool option) const {
    char16_t unit;
    // Copied bytewise, as samples promises no alignment for char16_t. The index is widened before
    // doubling: 1,500,000,000 * 2 would overflow an int.
    std::memcpy(&unit, static_cast<const std::uint8_t*>(samples) + 2 * static_cast<std::size_t>(index), sizeof unit);
    return string_text::WideCharText(unit, option, escapeCharacters);
}

CStr8Plugin::CStr8Plugin(PluginContext* context) : CStringPluginBase(context, kUtf8) {}

CString CStr8Plugin::SampleText(const void* samples, int index, bool showControlCharacters, bool,
                                const SampleLayout* sizes, const SampleLayout* offsets, bool option) const {
    // Here option is the UTF-8 switch; when off, the bytes are read as ANSI.
    return Shown(string_text::Str8Text(SampleBytes(samples, offsets, index), SampleSize(sizes, index), option),
                 showControlCharacters);
}

CStr16Plugin::CStr16Plugin(PluginContext* context) : CStringPluginBase(context, kNoOption) {}

CString CStr16Plugin::SampleText(const void* samples, int index, bool showControlCharacters, bool,
                                 const SampleLayout* sizes, const SampleLayout* offsets, bool) const {
    return Shown(string_text::Str16Text(SampleBytes(samples, offsets, index), SampleSize(sizes, index)),
                 showControlCharacters);
}

CStr32Plugin::CStr32Plugin(PluginContext* context) : CStringPluginBase(context, kNoOption) {}

CString CStr32Plugin::SampleText(const void* samples, int index, bool showControlCharacters, bool,
                                 const SampleLayout* sizes, const SampleLayout* offsets, bool) const {
    return Shown(string_text::Str32Text(SampleBytes(samples, offsets, index), SampleSize(sizes, index)),
                 showControlCharacters);
}

CUrlPlugin::CUrlPlugin(PluginContext* context) : CStringPluginBase(context, kShowUrl) {}

CString CUrlPlugin::SampleText(const void* samples, int index, bool showControlCharacters, bool,
                               const SampleLayout* sizes, const SampleLayout* offsets, bool option) const {
    // The address or label is picked first, so only the part shown has its control characters
    // replaced.
    return Shown(string_text::UrlText(SampleBytes(samples, offsets, index), SampleSize(sizes, index), option),
                 showControlCharacters);
}

}  // namespace plugins
