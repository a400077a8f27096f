#include "platform/shell/desktop_entry.h"
#include "platform/shell/item_list.h"
#include "platform/shell/recent_docs.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/xdg_dirs.h"
#include "platform/win32/utf8.h"

#include <QDateTime>
#include <QMimeDatabase>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const QString kBookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

fs::path RecentList() { return platform::shell::DataHome() / "recently-used.xbel"; }

std::optional<fs::path>& ProgramForTesting() {
    static std::optional<fs::path> program;
    return program;
}

fs::path OwnProgram() {
    if (ProgramForTesting())
        return *ProgramForTesting();
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

// Text in single quotes as a POSIX shell reads it back: each single quote
// of it closes the quotes, comes escaped, and opens them again.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command a recently-used entry records for the program: the program
// alone, never the file. A desktop reads it back (GLib's bookmark file) by
// undoing the shell quotes, then putting a file in for "%f" or "%u" and
// undoing "%%", and starts what it got as an application's command line,
// which undoes "%%" once more and gets the file as an argument of its own.
// A file's name put in for "%f" would meet that second round: "50%f.ovtrace"
// would lose its "%f". So the line is the Exec line's quoted program with its
// '%' doubled once more.
std::string RecentCommand(const fs::path& program) {
    std::string command;
    for (char c : platform::shell::QuoteExecArgument(program.string())) {
        command += c;
        if (c == '%')
            command += '%';
    }
    return ShellQuoted(command);
}

void WriteBookmark(QXmlStreamWriter& out, const QString& href, const fs::path& file) {
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const fs::path program = OwnProgram();
    out.writeStartElement(QStringLiteral("bookmark"));
    out.writeAttribute(QStringLiteral("href"), href);
    out.writeAttribute(QStringLiteral("added"), now);
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("visited"), now);
    out.writeStartElement(QStringLiteral("info"));
    out.writeStartElement(QStringLiteral("metadata"));
    out.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    out.writeEmptyElement(kMimeNs, QStringLiteral("mime-type"));
    out.writeAttribute(QStringLiteral("type"),
                       QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string())).name());
    out.writeStartElement(kBookmarkNs, QStringLiteral("applications"));
    out.writeEmptyElement(kBookmarkNs, QStringLiteral("application"));
    out.writeAttribute(QStringLiteral("name"), QString::fromStdString(program.filename().string()));
    out.writeAttribute(QStringLiteral("exec"), QString::fromStdString(RecentCommand(program)));
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    out.writeEndElement();  // applications
    out.writeEndElement();  // metadata
    out.writeEndElement();  // info
    out.writeEndElement();  // bookmark
}

QByteArray NewList(const QString& href, const fs::path& file) {
    QByteArray text;
    QXmlStreamWriter out(&text);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeNamespace(kBookmarkNs, QStringLiteral("bookmark"));
    out.writeNamespace(kMimeNs, QStringLiteral("mime"));
    out.writeStartElement(QStringLiteral("xbel"));
    out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    WriteBookmark(out, href, file);
    out.writeEndElement();
    out.writeEndDocument();
    return text;
}

// The list copied token by token, the file's old bookmark dropped and the new
// one added at the end; nothing when the list is not a well-formed xbel file.
std::optional<QByteArray> UpdatedList(const QByteArray& old, const QString& href, const fs::path& file) {
    QXmlStreamReader in(old);
    QByteArray text;
    QXmlStreamWriter out(&text);
    int depth = 0;
    bool sawList = false;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (depth == 1)
                sawList = in.name() == QStringLiteral("xbel");
            if (depth == 2 && in.name() == QStringLiteral("bookmark") &&
                in.attributes().value(QStringLiteral("href")) == href) {
                in.skipCurrentElement();
                --depth;
                continue;
            }
        }
        if (in.isEndElement()) {
            if (depth == 1 && sawList)
                WriteBookmark(out, href, file);
            --depth;
        }
        if (in.tokenType() != QXmlStreamReader::Invalid)
            out.writeCurrentToken(in);
    }
    if (in.hasError() || !sawList)
        return std::nullopt;
    return text;
}

void AddToRecentList(const fs::path& file) {
    const QString href = QString::fromStdString(platform::shell::FileUri(file.native()));
    const fs::path list = RecentList();
    std::error_code ec;
    QByteArray text;
    if (fs::exists(list, ec)) {
        std::optional<std::string> old = platform::shell::ReadWholeFile(list);
        if (!old || access(list.c_str(), W_OK) != 0)
            return;  // a list we cannot read or write stays as it is
        std::optional<QByteArray> updated = UpdatedList(QByteArray::fromStdString(*old), href, file);
        if (!updated)
            return;  // nor do we replace one we do not understand
        text = *updated;
    } else {
        fs::create_directories(list.parent_path(), ec);
        text = NewList(href, file);
    }
    platform::shell::WriteFileAtomically(list, text.toStdString());
}

}  // namespace

namespace platform::shell {

void SetRecentProgramForTesting(std::optional<std::filesystem::path> program) {
    ProgramForTesting() = std::move(program);
}

}  // namespace platform::shell

void SHAddToRecentDocs(UINT uFlags, LPCVOID pv) {
    if (pv == nullptr)
        return;
    std::optional<std::string> path;
    if (uFlags == SHARD_PATHW)
        path = platform::WideToNative(static_cast<LPCWSTR>(pv));
    else if (uFlags == SHARD_PIDL)
        path = platform::shell::PathOfItemList(static_cast<PCIDLIST_ABSOLUTE>(pv));
    if (!path || path->empty())
        return;
    std::error_code ec;
    fs::path file = fs::absolute(*path, ec).lexically_normal();
    if (ec || !fs::is_regular_file(file, ec))
        return;
    AddToRecentList(file);
}
