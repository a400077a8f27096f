// A file in the recently-used list is started with the program the list
// names, as the desktop does it: GLib reads the entry's command back from the
// list (putting a file in for "%f" or "%u", which the command has none of),
// makes it an application's command line (what GTK's recent files do), and
// starts that on the file. GLib is loaded at run time, by its documented
// functions: the build has no GLib headers.
#include "PrivateDesktop.h"

#include "platform/shell/recent_docs.h"
#include "platform/shell/shellapi.h"
#include "tests/support/LaunchNames.h"
#include "tests/support/StandInProgram.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform_recent_docs_launch_test {

namespace {

struct GError {
    std::uint32_t domain;
    int code;
    char* message;
};

struct GList {
    void* data;
    GList* next;
    GList* prev;
};

// The few functions of GLib and GIO the desktop reads the list with.
class DesktopGLib {
public:
    DesktopGLib() : m_gio(::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
        if (m_gio == nullptr)
            return;
        Find(newFile, "g_bookmark_file_new");
        Find(load, "g_bookmark_file_load_from_file");
        Find(uris, "g_bookmark_file_get_uris");
        Find(applicationInfo, "g_bookmark_file_get_application_info");
        Find(freeFile, "g_bookmark_file_free");
        Find(fromCommandLine, "g_app_info_create_from_commandline");
        Find(launch, "g_app_info_launch");
        Find(fileForUri, "g_file_new_for_uri");
        Find(unref, "g_object_unref");
        Find(freeStrings, "g_strfreev");
        Find(freeText, "g_free");
        Find(freeError, "g_error_free");
    }
    ~DesktopGLib() {
        if (m_gio != nullptr)
            ::dlclose(m_gio);
    }
    bool Loaded() const { return m_gio != nullptr && m_complete; }

    // Starts the first file of the list with the named application's command,
    // as the desktop does; the error's text when it cannot.
    std::string StartFirstFile(const std::string& list, const std::string& application) {
        void* bookmarks = newFile();
        GError* error = nullptr;
        std::string failure;
        if (load(bookmarks, list.c_str(), &error)) {
            std::size_t count = 0;
            char** files = uris(bookmarks, &count);
            char* command = nullptr;
            if (count == 0)
                failure = "no file in the list";
            else if (applicationInfo(bookmarks, files[0], application.c_str(), &command, nullptr, nullptr, &error)) {
                void* app = fromCommandLine(command, application.c_str(), 0, &error);
                GList file{fileForUri(files[0]), nullptr, nullptr};
                if (app != nullptr && !launch(app, &file, nullptr, &error) && error == nullptr)
                    failure = "not started";
                unref(file.data);
                if (app != nullptr)
                    unref(app);
            }
            freeText(command);
            freeStrings(files);
        }
        if (error != nullptr) {
            failure = error->message;
            freeError(error);
        }
        freeFile(bookmarks);
        return failure;
    }

private:
    template <class Function>
    void Find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(::dlsym(m_gio, name));
        m_complete = m_complete && function != nullptr;
    }

    void* m_gio;
    bool m_complete = true;
    void* (*newFile)() = nullptr;
    int (*load)(void*, const char*, GError**) = nullptr;
    char** (*uris)(void*, std::size_t*) = nullptr;
    int (*applicationInfo)(void*, const char*, const char*, char**, unsigned*, void**, GError**) = nullptr;
    void (*freeFile)(void*) = nullptr;
    void* (*fromCommandLine)(const char*, const char*, int, GError**) = nullptr;
    int (*launch)(void*, GList*, void*, GError**) = nullptr;
    void* (*fileForUri)(const char*) = nullptr;
    void (*unref)(void*) = nullptr;
    void (*freeStrings)(char**) = nullptr;
    void (*freeText)(void*) = nullptr;
    void (*freeError)(GError*) = nullptr;
};

TEST(RecentDocsLaunch, TheDesktopStartsTheProgramOnTheFileWhateverItsFolderAndTheFileAreCalled) {
    DesktopGLib glib;
    if (!glib.Loaded())
        GTEST_SKIP() << "GLib's libgio-2.0.so.0 is not installed";
    for (const test::LaunchNames& c : test::kLaunchNames) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.file);
        PrivateDesktop desktop;
        desktop.Set("PATH", desktop.Path("bin").string() + ":/usr/bin:/bin");  // a desktop's PATH has env
        const std::string file = std::string("work/") + c.file;
        desktop.Write(file, "trace");
        const test::StandInProgram program(desktop.Path("opt") / c.folder / "orvalen");
        platform::shell::SetRecentProgramForTesting(program.Path());
        SHAddToRecentDocs(SHARD_PATHW, desktop.Wide(file).c_str());
        platform::shell::SetRecentProgramForTesting(std::nullopt);

        const std::string list = desktop.Path("data/recently-used.xbel").string();
        EXPECT_EQ(glib.StartFirstFile(list, "orvalen"), "") << desktop.Read("data/recently-used.xbel");
        EXPECT_EQ(program.Arguments(), std::vector<std::string>{desktop.Path(file).string()})
            << desktop.Read("data/recently-used.xbel");
        EXPECT_FALSE(std::filesystem::exists(desktop.Path("pwned")));
        EXPECT_FALSE(std::filesystem::exists(desktop.Path("work/pwned")));
    }
}

}  // namespace

}  // namespace platform_recent_docs_launch_test
