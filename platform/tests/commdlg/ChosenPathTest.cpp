// A file chosen in Qt's dialog comes back by its own bytes, though Qt shows
// and returns each byte that is not UTF-8 as U+FFFD.
#include "platform/commdlg/internal/chosen_path.h"
#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform_chosen_path_test {

namespace fs = std::filesystem;

TEST(ChosenPath, ANameQtCannotHoldIsFoundAgainByItsBytesWhereItIsTheOnlyOneShownSo) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-chosen-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    fs::create_directories(folder / "d\xfe");
    for (const char* name : {"d\xfe/b\xff.trace", "x\xff.t", "x\xfe.t", "r\xef\xbf\xbd.t"})
        std::ofstream(folder / name) << "x";
    struct Case {
        std::string chosen;  // as the file system names it
        std::string found;   // what comes back
    };
    const std::string root = folder.string() + "/";
    const Case cases[] = {
        {root + "d\xfe/b\xff.trace", root + "d\xfe/b\xff.trace"},
        {root + "x\xff.t", root + "x\xef\xbf\xbd.t"},      // two names shown alike: left as Qt gave it
        {root + "r\xef\xbf\xbd.t", root + "r\xef\xbf\xbd.t"},  // a real U+FFFD in the name
        {root + "d\xfe/new.trace", root + "d\xfe/new.trace"},  // a file to be made, in such a folder
        {root + "new\xff.trace", root + "new\xef\xbf\xbd.trace"},
    };
    for (const Case& c : cases) {
        const QString returned = QFile::decodeName(QByteArray::fromStdString(c.chosen));
        EXPECT_EQ(platform::WideToNative(platform::commdlg::ChosenPath(returned)), c.found) << c.chosen;
    }
    fs::remove_all(folder);
}

}  // namespace platform_chosen_path_test
