/*
 * Walks a dialog template from front to back and collects its control captions. TemplateReader
 * keeps the position and throws when a read would pass the end. ReadCaptions has to read or skip
 * every field in order, because the variable-length strings decide where the next field starts. It
 * appends directly to the caller's string, so the captions found so far survive the exception.
 */
#include "controls/DialogTemplateCaptions.h"

#include "platform/user/dialogstyles.h"
#include "platform/win32/utf16.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t kClassicHeaderSize = 18;   // DLGTEMPLATE
constexpr std::size_t kExtendedHeaderSize = 26;  // DLGTEMPLATEEX
constexpr std::size_t kClassicItemSize = 18;     // DLGITEMTEMPLATE
constexpr std::size_t kExtendedItemSize = 24;    // DLGITEMTEMPLATEEX, before its strings

// Reads a template's fields, each within its bytes.
class TemplateReader {
public:
    TemplateReader(const void* data, std::size_t size) : bytes_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    void Need(std::size_t count) const {
        // at_ never exceeds size_, so the subtraction cannot wrap, whereas at_ + count could.
        if (!bytes_ || count > size_ - at_)
            throw std::out_of_range("invalid dialog template");
    }
    void Skip(std::size_t count) {
        Need(count);
        at_ += count;
    }
    template <class Value>
    Value At(std::size_t offset) const {
        if (!bytes_ || offset > size_ || size_ - offset < sizeof(Value))
            throw std::out_of_range("invalid dialog template");
        Value value = 0;
        // Copied because the bytes may not be aligned for Value.
        std::memcpy(&value, bytes_ + offset, sizeof(value));
        return value;
    }
    WORD WordAt(std::size_t offset) const { return At<WORD>(offset); }
    DWORD DwordAt(std::size_t offset) const { return At<DWORD>(offset); }
    WORD Word() {
        const WORD value = WordAt(at_);
        at_ += sizeof(WORD);
        return value;
    }
    // Counted from the start of the template: position 26 skips 2 bytes, position 28 none.
    void AlignTo4() { Skip((4 - at_ % 4) % 4); }
    // An ordinal (0xFFFF and a number) reads as an empty text.
    std::wstring String() {
        if (Word() == 0xFFFF) {
            Word();
            return {};
        }
        std::u16string text;
        // Steps back over the word just tested, which is the first character or, for an empty
        // text, the terminator.
        for (std::size_t at = at_ - sizeof(WORD);; at += sizeof(WORD)) {
            const WORD c = WordAt(at);
            if (c == 0) {
                at_ = at + sizeof(WORD);
                break;
            }
            text.push_back(static_cast<char16_t>(c));
        }
        return platform::Utf16ToWide(text);
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void ReadCaptions(TemplateReader& reader, CString& captions) {
    // The extended layout has the mark 0xFFFF at offset 2, where the classic one has the upper
    // half of its style.
    const bool extended = reader.WordAt(2) == 0xFFFF;
    const DWORD style = reader.DwordAt(extended ? 12 : 0);
    const WORD items = reader.WordAt(extended ? 16 : 8);
    reader.Skip(extended ? kExtendedHeaderSize : kClassicHeaderSize);
    reader.String();  // menu
    reader.String();  // window class
    reader.String();  // caption
    // The font fields exist only with this style; skipping them without it would misplace every
    // item.
    if (style & DS_SETFONT) {
        reader.Skip(extended ? 6 : 2);  // point size; weight, italic, character set
        reader.String();                // typeface
    }
    for (WORD i = 0; i < items; ++i) {
        // Padding is skipped before an item, not after it, so the last one may end unaligned.
        reader.AlignTo4();
        reader.Skip(extended ? kExtendedItemSize : kClassicItemSize);
        reader.String();  // window class
        const std::wstring caption = reader.String();
        if (!caption.empty()) {
            if (!captions.IsEmpty())
                captions += L' ';
            captions += caption.c_str();
        }
        reader.Skip(reader.Word());  // creation data
    }
}

}  // namespace

CString ReadDialogTemplateCaptions(const void* data, std::size_t size) {
    CString captions;
    TemplateReader reader(data, size);
    try {
        ReadCaptions(reader, captions);
    } catch (const std::out_of_range&) {
        // Damaged: what was read before the damage still counts.
    }
    return captions;
}
