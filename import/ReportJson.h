// Reading a report's JSON, where a member of the wrong kind counts as absent.
#pragma once

#include <rapidjson/document.h>

#include <string_view>

namespace report_json {

// The member of that name when obj is an object holding one; else null.
inline const rapidjson::Value* Member(const rapidjson::Value& obj, const char* name) {
    if (!obj.IsObject())
        return nullptr;
    const auto found = obj.FindMember(name);
    return found == obj.MemberEnd() ? nullptr : &found->value;
}

inline const rapidjson::Value* ArrayMember(const rapidjson::Value& obj, const char* name) {
    const rapidjson::Value* value = Member(obj, name);
    return value && value->IsArray() ? value : nullptr;
}

inline const rapidjson::Value* StringMember(const rapidjson::Value& obj, const char* name) {
    const rapidjson::Value* value = Member(obj, name);
    return value && value->IsString() ? value : nullptr;
}

// A string value's bytes (UTF-8, may hold zeros).
inline std::string_view View(const rapidjson::Value& text) { return {text.GetString(), text.GetStringLength()}; }

// A boolean true; a missing value and any other kind are not.
inline bool IsTrue(const rapidjson::Value* value) { return value && value->IsBool() && value->GetBool(); }

// A string value that begins with c.
inline bool StartsWith(const rapidjson::Value* text, char c) {
    return text && text->IsString() && text->GetStringLength() > 0 && text->GetString()[0] == c;
}

}  // namespace report_json
