// The bytes of a file chosen in Qt's dialog, found again in its folder.
#include "platform/commdlg/internal/chosen_path.h"

#include "platform/win32/utf8.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace {

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The one entry of folder that Qt shows as name, or nothing.
std::string EntryShownAs(const std::string& folder, const QString& name) {
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.empty() ? "/" : folder.c_str()), ::closedir);
    if (!directory)
        return {};
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(directory.get()))
        if (QFile::decodeName(QByteArray(entry->d_name)) == name) {
            found = entry->d_name;
            ++matches;
        }
    // Different bytes can look alike: in UTF-8 the stray bytes E8 and E9 both decode to the
    // replacement character. With two matches neither can be preferred, so none is returned.
    return matches == 1 ? found : std::string();
}

}  // namespace

namespace platform::commdlg {

std::wstring ChosenPath(const QString& chosen) {
    const QByteArray returned = QFile::encodeName(chosen);
    if (!chosen.contains(QChar::ReplacementCharacter) || Exists(returned.toStdString()))
        return platform::NativeToWide(returned.toStdString());
    std::string path;
    const QStringList parts = chosen.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        std::string bytes = QFile::encodeName(part).toStdString();
        // By now path holds the bytes found for the parent folders, so the search reads the real
        // folder; without a single match the encoded name stays.
        if (part.contains(QChar::ReplacementCharacter) && !Exists(path + "/" + bytes))
            if (std::string entry = EntryShownAs(path, part); !entry.empty())
                bytes = entry;
        // "/a/b" splits into "", "a" and "b", and path grows from "" to "/a" to "/a/b".
        path += i == 0 ? bytes : "/" + bytes;
    }
    return platform::NativeToWide(path);
}

}  // namespace platform::commdlg
