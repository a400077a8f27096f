/*
 * Serialises parsed dialogs, menus, accelerators, strings, version trees and tool bars into
 * resource bytes, and turns .bmp, .ico and .cur files into resources. A writer fills a local
 * BinaryWriter field by field and hands over its buffer with Take, so the order of the calls is
 * the binary layout. Nested menus and version nodes recurse into the same buffer, which keeps
 * alignment relative to the whole resource. The file converters check sizes before they read and
 * throw CompileError on input they reject.
 */
#include "platform/resources/compiler/writers.h"

#include "platform/resources/compiler/binary_writer.h"
#include "platform/win32/utf16.h"

namespace platform::rc {
namespace {

constexpr std::uint32_t kSetFont = 0x40;  // DS_SETFONT
constexpr std::uint16_t kMenuPopup = 0x10;
constexpr std::uint16_t kMenuEnd = 0x80;
constexpr std::uint16_t kLastAccelerator = 0x80;

// Three encodings share the field: a lone 0 word for an absent one, 0xFFFF and the number for an
// ordinal, otherwise the text. Ordinal 128 is written as 0xFFFF, 0x0080; the 0xFFFF tells a reader
// that no text follows.
void WriteNameOrOrdinal(BinaryWriter& out, const NameOrOrdinalSpec& field) {
    if (!field.present)
        out.Word(0);
    else if (field.isOrdinal)
        out.Word(0xFFFF), out.Word(field.ordinal);
    else
        out.Text(WideToUtf16(field.text));
}

void WriteMenuItems(BinaryWriter& out, const std::vector<MenuItemSpec>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemSpec& item = items[i];
        // The end mark goes to the last item of this level only, and the recursion marks its own.
        // A last item that is a popup without other flags ends up with 0x80 | 0x10 = 0x90.
        std::uint16_t flags = item.flags | (i + 1 == items.size() ? kMenuEnd : 0);
        if (item.popup) {
            // A popup has no id word: its text follows the flags at once and its children come
            // straight after, so an id here would shift the rest of the menu.
            out.Word(flags | kMenuPopup);
            out.Text(WideToUtf16(item.text));
            WriteMenuItems(out, item.children);
        } else {
            out.Word(flags);
            out.Word(item.id);
            out.Text(WideToUtf16(item.text));
        }
    }
}

// A node: wLength, wValueLength, wType, the key, then the value and the
// children, each starting on a 32-bit boundary. wLength ends with the node's
// last byte, without padding.
void WriteVersionNode(BinaryWriter& out, const std::wstring& key, std::uint16_t type, std::uint16_t valueLength,
                      const Bytes& value, const std::vector<VersionNodeSpec>& children) {
    out.Align(4);
    const std::size_t start = out.Size();
    out.Word(0);
    out.Word(valueLength);
    out.Word(type);
    out.Text(WideToUtf16(key));
    out.Align(4);
    out.Bytes(value);
    for (const VersionNodeSpec& child : children) {
        if (child.isBlock) {
            WriteVersionNode(out, child.key, 1, 0, {}, child.children);
        } else if (child.isText) {
            // A text's value length counts UTF-16 units with the terminator, not bytes: "1.0"
            // gives 4 although its data takes 8 bytes. A binary value counts bytes.
            std::u16string units = WideToUtf16(child.text);
            BinaryWriter text;
            text.Text(units);
            WriteVersionNode(out, child.key, 1, static_cast<std::uint16_t>(units.size() + 1), text.Data(), {});
        } else {
            WriteVersionNode(out, child.key, 0, static_cast<std::uint16_t>(child.binary.size()), child.binary, {});
        }
    }
    // Measured before a later sibling aligns, so padding between siblings counts for the parent
    // and not for this node. A binary node "Translation" with 4 bytes has 6 + 24 bytes of header
    // and key, 2 of padding and the value: wLength is 36.
    out.PatchWord(start, static_cast<std::uint16_t>(out.Size() - start));
}

std::uint16_t Le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(Le16(b, at)) | (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16);
}

}  // namespace

Bytes WriteDialog(const DialogSpec& d) {
    BinaryWriter out;
    out.Word(1);
    out.Word(0xFFFF);
    out.Dword(d.helpId);
    out.Dword(d.exStyle);
    out.Dword(d.style);
    out.Word(static_cast<std::uint16_t>(d.controls.size()));
    for (std::int16_t v : {d.x, d.y, d.cx, d.cy})
        out.Word(static_cast<std::uint16_t>(v));
    WriteNameOrOrdinal(out, d.menu);
    WriteNameOrOrdinal(out, d.windowClass);
    out.Text(WideToUtf16(d.title));
    // A reader decides by the same style bit whether to expect the font fields, so the style and
    // the layout must agree.
    if (d.style & kSetFont) {
        out.Word(d.pointSize);
        out.Word(d.weight);
        out.Byte(d.italic);
        out.Byte(d.charset);
        out.Text(WideToUtf16(d.typeface));
    }
    for (const ControlSpec& c : d.controls) {
        out.Align(4);
        out.Dword(c.helpId);
        out.Dword(c.exStyle);
        out.Dword(c.style);
        for (std::int16_t v : {c.x, c.y, c.cx, c.cy})
            out.Word(static_cast<std::uint16_t>(v));
        out.Dword(c.id);
        WriteNameOrOrdinal(out, c.windowClass);
        WriteNameOrOrdinal(out, c.title);
        out.Word(0);  // no creation data
    }
    return out.Take();
}

Bytes WriteMenu(const std::vector<MenuItemSpec>& items) {
    BinaryWriter out;
    out.Word(0);  // version
    out.Word(0);  // header size
    WriteMenuItems(out, items);
    return out.Take();
}

Bytes WriteAccelerators(const std::vector<AcceleratorSpec>& entries) {
    BinaryWriter out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out.Word(entries[i].flags | (i + 1 == entries.size() ? kLastAccelerator : 0));
        out.Word(entries[i].key);
        out.Word(entries[i].id);
        out.Word(0);
    }
    return out.Take();
}

Bytes WriteStringBundle(const std::array<std::optional<std::wstring>, 16>& strings) {
    BinaryWriter out;
    for (const std::optional<std::wstring>& text : strings) {
        std::u16string units = text ? WideToUtf16(*text) : std::u16string();
        // The count is in UTF-16 units and no terminator follows, so "OK" is 2, 'O', 'K'. All
        // sixteen slots must be written because a string is found by its position in the bundle.
        out.Word(static_cast<std::uint16_t>(units.size()));
        out.Units(units);
    }
    return out.Take();
}

Bytes WriteVersion(const VersionSpec& v) {
    BinaryWriter fixed;
    // Thirteen 32-bit fields, 52 bytes in all, in the order of VS_FIXEDFILEINFO; the last two are
    // the file date, left at 0.
    for (std::uint32_t field : {0xFEEF04BDu, 0x00010000u, v.fileVersionMS, v.fileVersionLS, v.productVersionMS,
                                v.productVersionLS, v.fileFlagsMask, v.fileFlags, v.fileOS, v.fileType, v.fileSubtype,
                                0u, 0u})
        fixed.Dword(field);
    BinaryWriter out;
    WriteVersionNode(out, L"VS_VERSION_INFO", 0, static_cast<std::uint16_t>(fixed.Size()), fixed.Data(), v.children);
    return out.Take();
}

Bytes WriteToolbar(std::uint16_t width, std::uint16_t height, const std::vector<std::uint16_t>& ids) {
    BinaryWriter out;
    out.Word(1);
    out.Word(width);
    out.Word(height);
    out.Word(static_cast<std::uint16_t>(ids.size()));
    for (std::uint16_t id : ids)
        out.Word(id);
    return out.Take();
}

Bytes BitmapFromFile(const Bytes& file, const SourceLocation& where) {
    constexpr std::size_t kFileHeader = 14, kInfoHeader = 40;
    if (file.size() < kFileHeader + kInfoHeader || file[0] != 'B' || file[1] != 'M')
        throw CompileError(where, "not a .bmp file");
    return Bytes(file.begin() + kFileHeader, file.end());
}

IconGroup IconGroupFromFile(const Bytes& file, bool cursor, std::uint16_t& nextId, const SourceLocation& where) {
    const char* kind = cursor ? "a .cur file" : "an .ico file";
    if (file.size() < 6 || Le16(file, 0) != 0 || Le16(file, 2) != (cursor ? 2 : 1))
        throw CompileError(where, std::string("not ") + kind);
    const std::uint16_t count = Le16(file, 4);
    // The directory must fit before its entries are read: 3 images need 6 + 3 * 16 = 54 bytes.
    if (count == 0 || file.size() < 6 + std::size_t{count} * 16)
        throw CompileError(where, std::string("damaged ") + kind);
    IconGroup result;
    BinaryWriter group;
    group.Word(0);
    group.Word(cursor ? 2 : 1);
    group.Word(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + std::size_t{i} * 16;
        const std::uint32_t size = Le32(file, entry + 8), offset = Le32(file, entry + 12);
        // Subtracting after the offset check avoids the 32-bit wrap that offset + size could have.
        // At least 16 bytes are needed because the cursor branch reads the bit count from bytes 14
        // and 15.
        if (offset > file.size() || size > file.size() - offset || size < 16)
            throw CompileError(where, std::string("damaged ") + kind);
        Bytes image(file.begin() + offset, file.begin() + offset + size);
        const std::uint16_t id = nextId++;
        if (cursor) {
            // The image gets its hot spot in front; the group names its size and colour depth.
            const unsigned width = file[entry] ? file[entry] : 256, height = file[entry + 1] ? file[entry + 1] : 256;
            const std::uint16_t bitCount = Le16(image, 14);  // BITMAPINFOHEADER.biBitCount
            BinaryWriter data;
            data.Word(Le16(file, entry + 4));
            data.Word(Le16(file, entry + 6));
            data.Bytes(image);
            group.Word(static_cast<std::uint16_t>(width));
            group.Word(static_cast<std::uint16_t>(height * 2));  // XOR and AND masks
            group.Word(1);
            group.Word(bitCount);
            // The two hot-spot words in front of the image add 4 bytes to its size.
            group.Dword(size + 4);
            group.Word(id);
            result.images.emplace_back(id, data.Take());
        } else {
            for (std::size_t b = 0; b < 4; ++b)
                group.Byte(file[entry + b]);  // width, height, colours, reserved
            group.Word(Le16(file, entry + 4));  // planes
            group.Word(Le16(file, entry + 6));  // bits per pixel
            group.Dword(size);
            group.Word(id);
            result.images.emplace_back(id, std::move(image));
        }
    }
    result.group = group.Take();
    return result;
}

}  // namespace platform::rc
