/*
 * Converts between the bytes of a dialog template and a DialogTemplate. Reader is a bounds-checked
 * cursor whose failure is permanent: later reads give zeros or empty values, so ReadDialogTemplate
 * can test ok() at a few points and fill the caller's object only at the end. WriteDialogTemplate
 * sends the fields through Writer in the same order. The two forms differ in field order and
 * widths, so each layout choice in the reader needs its counterpart in the writer.
 */
#include "platform/win32/dialog_template.h"

#include <cstring>

#include "platform/win32/utf16.h"

namespace platform {
namespace {

constexpr DWORD kSetFont = 0x40;  // DS_SETFONT

// Reads a template front to back, refusing to run past its end.
class Reader {
public:
    Reader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    bool ok() const { return m_ok; }

    template <class T>
    T Read() {
        T value{};
        if (!Has(sizeof value))
            return value;
        // Copied rather than read through a cast pointer, because a field may lie at an address
        // unsuited to its type.
        std::memcpy(&value, m_data + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }

    std::wstring ReadText() {
        std::u16string units;
        // A read past the end returns 0, so a text without a terminator also ends the loop, with
        // m_ok cleared.
        for (char16_t c; (c = Read<char16_t>()) != 0 && m_ok;)
            units += c;
        return Utf16ToWide(units);
    }

    NameOrOrdinal ReadNameOrOrdinal() {
        NameOrOrdinal field;
        WORD first = Read<WORD>();
        if (first == 0xFFFF) {
            field.isOrdinal = true;
            field.ordinal = Read<WORD>();
        } else if (first != 0) {
            // The word was already the first character of the text; stepping back two bytes lets
            // ReadText read it again.
            m_at -= 2;
            field.text = ReadText();
        }
        return field;
    }

    std::vector<BYTE> ReadBytes(std::size_t count) {
        if (!Has(count))
            return {};
        std::vector<BYTE> bytes(m_data + m_at, m_data + m_at + count);
        m_at += count;
        return bytes;
    }

    void AlignTo4() {
        std::size_t aligned = (m_at + 3) & ~std::size_t{3};
        // Position 22 moves to 24, but in a template of 23 bytes it stops at 23, so the position
        // never passes the end and the next field read fails in Has.
        m_at = aligned <= m_size ? aligned : m_size;
    }

private:
    // Nothing sets m_ok back to true, so after one failure even a smaller read that would fit is
    // refused.
    bool Has(std::size_t count) {
        if (m_at + count > m_size)
            m_ok = false;
        return m_ok;
    }

    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// Writes a template field by field in little-endian 16-bit units.
class Writer {
public:
    template <class T>
    void Write(T value) {
        const auto* bytes = reinterpret_cast<const BYTE*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
    }
    void WriteText(const std::wstring& text) {
        for (char16_t unit : WideToUtf16(text))
            Write<char16_t>(unit);
        Write<char16_t>(0);
    }
    void WriteNameOrOrdinal(const NameOrOrdinal& field) {
        if (field.isOrdinal) {
            Write<WORD>(0xFFFF);
            Write<WORD>(field.ordinal);
        } else {
            WriteText(field.text);
        }
    }
    void AlignTo4() {
        // Alignment counts from the first byte written, as Reader counts from the start of its
        // data: 26 bytes are padded to 28.
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    // Moves the bytes out, so it must be the last call on a Writer.
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    std::vector<BYTE> m_bytes;
};

}  // namespace

bool ReadDialogTemplate(const void* data, std::size_t size, DialogTemplate* dialog) {
    if (data == nullptr || dialog == nullptr)
        return false;
    Reader in(static_cast<const BYTE*>(data), size);
    DialogTemplate d;
    // These two words are version and signature only in the extended form; in the classic one they
    // are the two halves of the style, which is why that branch starts reading again from the
    // first byte.
    d.version = in.Read<WORD>();
    d.signature = in.Read<WORD>();
    if (!in.ok())
        return false;
    // The classic form has no help ids, 16-bit item ids and a font of size and face only.
    const bool extended = d.version == 1 && d.signature == 0xFFFF;
    if (extended) {
        d.helpId = in.Read<DWORD>();
        d.exStyle = in.Read<DWORD>();
        d.style = in.Read<DWORD>();
    } else {
        in = Reader(static_cast<const BYTE*>(data), size);
        // Zero in both marks the classic form, and WriteDialogTemplate picks its layout by the
        // signature.
        d.version = d.signature = 0;
        d.style = in.Read<DWORD>();
        d.exStyle = in.Read<DWORD>();
    }
    const WORD count = in.Read<WORD>();
    d.x = in.Read<SHORT>();
    d.y = in.Read<SHORT>();
    d.cx = in.Read<SHORT>();
    d.cy = in.Read<SHORT>();
    d.menu = in.ReadNameOrOrdinal();
    d.windowClass = in.ReadNameOrOrdinal();
    d.title = in.ReadText();
    if (d.style & kSetFont) {
        d.hasFont = true;
        d.pointSize = in.Read<WORD>();
        if (extended) {
            d.weight = in.Read<WORD>();
            d.italic = in.Read<BYTE>();
            d.charset = in.Read<BYTE>();
        }
        d.typeface = in.ReadText();
    }
    // The count comes from the data, so ok() ends the loop at the first item cut short instead of
    // adding up to 65535 empty ones.
    for (WORD i = 0; i < count && in.ok(); ++i) {
        in.AlignTo4();
        DialogItemTemplate item;
        if (extended) {
            item.helpId = in.Read<DWORD>();
            item.exStyle = in.Read<DWORD>();
            item.style = in.Read<DWORD>();
        } else {
            item.style = in.Read<DWORD>();
            item.exStyle = in.Read<DWORD>();
        }
        item.x = in.Read<SHORT>();
        item.y = in.Read<SHORT>();
        item.cx = in.Read<SHORT>();
        item.cy = in.Read<SHORT>();
        item.id = extended ? in.Read<DWORD>() : in.Read<WORD>();
        item.windowClass = in.ReadNameOrOrdinal();
        item.title = in.ReadNameOrOrdinal();
        // The argument is evaluated first, so the length word is consumed before ReadBytes checks
        // and copies from the position behind it.
        item.creationData = in.ReadBytes(in.Read<WORD>());
        d.items.push_back(std::move(item));
    }
    // Everything was read into a local, so on failure the caller's dialog stays untouched.
    if (!in.ok())
        return false;
    *dialog = std::move(d);
    return true;
}

std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& d) {
    const bool extended = d.signature == 0xFFFF;
    // The bit is derived from hasFont because a reader decides by it whether font fields follow; a
    // mismatch would shift all later fields. Style 0x40 without a font is written as 0.
    const DWORD style = d.hasFont ? d.style | kSetFont : d.style & ~kSetFont;
    Writer out;
    if (extended) {
        out.Write<WORD>(1);
        out.Write<WORD>(0xFFFF);
        out.Write<DWORD>(d.helpId);
        out.Write<DWORD>(d.exStyle);
        out.Write<DWORD>(style);
    } else {
        out.Write<DWORD>(style);
        out.Write<DWORD>(d.exStyle);
    }
    out.Write<WORD>(static_cast<WORD>(d.items.size()));
    out.Write<SHORT>(d.x);
    out.Write<SHORT>(d.y);
    out.Write<SHORT>(d.cx);
    out.Write<SHORT>(d.cy);
    out.WriteNameOrOrdinal(d.menu);
    out.WriteNameOrOrdinal(d.windowClass);
    out.WriteText(d.title);
    if (d.hasFont) {
        out.Write<WORD>(d.pointSize);
        if (extended) {
            out.Write<WORD>(d.weight);
            out.Write<BYTE>(d.italic);
            out.Write<BYTE>(d.charset);
        }
        out.WriteText(d.typeface);
    }
    for (const DialogItemTemplate& item : d.items) {
        // Padding goes before an item, not after it, so creation data of odd length cannot shift
        // the next item and the last one ends unpadded.
        out.AlignTo4();
        if (extended) {
            out.Write<DWORD>(item.helpId);
            out.Write<DWORD>(item.exStyle);
            out.Write<DWORD>(item.style);
        } else {
            out.Write<DWORD>(item.style);
            out.Write<DWORD>(item.exStyle);
        }
        out.Write<SHORT>(item.x);
        out.Write<SHORT>(item.y);
        out.Write<SHORT>(item.cx);
        out.Write<SHORT>(item.cy);
        // The id is 32 bits wide in the extended form but 16 in the classic one, where only values
        // up to 0xFFFF survive.
        if (extended)
            out.Write<DWORD>(item.id);
        else
            out.Write<WORD>(static_cast<WORD>(item.id));
        out.WriteNameOrOrdinal(item.windowClass);
        out.WriteNameOrOrdinal(item.title);
        out.Write<WORD>(static_cast<WORD>(item.creationData.size()));
        for (BYTE b : item.creationData)
            out.Write<BYTE>(b);
    }
    return out.Take();
}

}  // namespace platform
