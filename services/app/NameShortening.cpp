/*
 * Stores the shortening rule as a small JSON object and applies it to names. Shortening has two
 * steps: ApplyNameShortening cuts at the separator, then the text is fitted to a pixel width by a
 * device context or a renderer. The two display functions differ only in who measures the text.
 */
#include "services/app/NameShortening.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/FitTextToWidth.h"

namespace vis {

namespace {

// Members that do not hold an integer are left alone, like missing ones.
bool ReadIntMember(const rapidjson::Value& object, const char* name, int& value) {
    // The iterator must be compared with MemberEnd before its value is touched; a member such as
    // "Mode":"1" is text and is refused.
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsInt())
        return false;
    value = member->value.GetInt();
    return true;
}

}  // namespace

std::string NameShortening::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("Split");
    // The switches are written as 0 or 1 because ReadIntMember accepts integers only; a JSON true
    // would be ignored on reading.
    writer.Int(split ? 1 : 0);
    writer.Key("Char");
    writer.Int(static_cast<int>(separator & 0xFFFF));
    writer.Key("Mode");
    writer.Int(mode);
    writer.Key("Ellipsize");
    writer.Int(ellipsize ? 1 : 0);
    writer.EndObject();
    return buffer.GetString();
}

void NameShortening::FromJson(const std::string& text) {
    rapidjson::Document json;
    json.Parse(text.c_str(), text.size());
    // An empty text is a parse error too, so it leaves the rule unchanged;
    // Settings::LoadFromRegistry relies on this for missing values.
    if (json.HasParseError() || !json.IsObject())
        return;
    int value = 0;
    if (ReadIntMember(json, "Split", value))
        split = value != 0;
    // Only the low 16 bits count: 65631 gives 95, the underscore.
    if (ReadIntMember(json, "Char", value))
        separator = static_cast<wchar_t>(value & 0xFFFF);
    if (ReadIntMember(json, "Mode", value))
        mode = value;
    if (ReadIntMember(json, "Ellipsize", value))
        ellipsize = value != 0;
}

std::wstring ApplyNameShortening(const std::wstring& name, const NameShortening& rule) {
    if (!rule.split)
        return name;
    // With the separator "_", "Motor_Speed_Left" becomes "Motor" in this mode and "Left" in the
    // other.
    if (rule.mode == NameShortening::kKeepBeforeFirst) {
        const std::size_t first = name.find(rule.separator);
        return first == std::wstring::npos ? name : name.substr(0, first);
    }
    const std::size_t last = name.rfind(rule.separator);
    // A separator at the very end leaves an empty name: last + 1 then equals the length, which
    // substr allows.
    return last == std::wstring::npos ? name : name.substr(last + 1);
}

CString ShortenSignalName(const std::wstring& name, CDC* dc, int width, const NameShortening& rule) {
    std::wstring text = ApplyNameShortening(name, rule);
    // The fitting works on the text already cut, so the width is spent on the kept part only.
    if (dc != nullptr)
        FitWStringToDCWidth(text, dc, width, false, !rule.ellipsize);
    return CString(text.c_str());
}

std::wstring ShortenSignalNameW(const std::wstring& name, common::renderer::Renderer* renderer,
                                common::renderer::Font* font, int width, const NameShortening& rule) {
    std::wstring text = ApplyNameShortening(name, rule);
    if (renderer != nullptr)
        common::renderer::FitTextToWidth(text, renderer, font, width, false, !rule.ellipsize);
    return text;
}

}  // namespace vis
