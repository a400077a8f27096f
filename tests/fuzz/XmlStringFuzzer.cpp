// Feeds arbitrary bytes to the XML reader, walks everything it parsed with every
// reading operation while copying it into a writer, and checks that the bytes,
// written as element text and as an attribute value, read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/XmlString.h"

namespace {

constexpr int kMaxWalkDepth = 64;

void ReadEverything(DM::XmlString& reader) {
    std::string name, value, text;
    for (bool next = false; reader.NextAttribute(name, value, next); next = true)
        reader.GetAttribute(name.c_str(), value, true);
    std::int64_t integer = 0;
    double real = 0.0;
    bool flag = false;
    std::wstring wide;
    reader.ReadRawText(text);
    reader.ReadText(text);
    reader.ReadInt64(integer);
    reader.ReadDouble(real);
    reader.ReadBool(flag);
    reader.ReadWString(wide);
    reader.HasContent();
}

void Walk(DM::XmlString& reader, DM::XmlString& writer, int depth) {
    std::string name;
    for (bool next = false; reader.NextElement(name, next); next = true) {
        ReadEverything(reader);
        // A parsed child's markup is always one whole element.
        if (!writer.AppendChildMarkup(reader.GetChildMarkup(), true))
            std::abort();
        writer.OpenElement("E", true);
        reader.CopyAttributesTo(writer);
        DM::XmlString cursor(false);
        reader.EnterElement(cursor, true);
        writer.AppendXml(cursor, true);
        if (depth < kMaxWalkDepth)
            Walk(cursor, writer, depth + 1);
        writer.CloseElement(true);
    }
    while (reader.FindElement("E", true, false))
        ReadEverything(reader);
}

// Text without zero bytes survives writing and reading, unless it is nothing but
// white space (which makes no text node); attribute values unless they hold a
// double quote.
void CheckRoundTrip(const std::string& text) {
    if (text.find_first_not_of(" \n\r") == std::string::npos)
        return;
    std::string attribute;
    for (char c : text)
        if (c != '"')
            attribute += c;
    DM::XmlString writer(true);
    writer.OpenElement("T", true);
    writer.WriteAttribute("a", attribute.c_str());
    writer.WriteTextElement("V", text.c_str());
    writer.CloseElement(true);
    writer.Reparse();

    std::string readAttribute, readText;
    writer.FindElement("T", false, true);
    writer.GetAttribute("a", readAttribute, true);
    writer.EnterElement(writer, true);
    writer.FindElement("V", false, true);
    writer.ReadText(readText);
    if (writer.GetErrorCount() != 0 || readAttribute != attribute || readText != text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader takes zero-terminated text: it sees the bytes before a zero byte.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bytes.substr(0, bytes.find('\0'));

    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    DM::XmlString writer(true);
    writer.OpenElement("Root", true);
    writer.AppendXml(reader, true);
    Walk(reader, writer, 0);
    writer.CloseElement(true);
    writer.Reparse();

    CheckRoundTrip(text);
    return 0;
}
