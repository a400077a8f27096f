// x11_session: runs one command on an X server of its own, as a person's
// desktop would show it: Xvfb on a free display (the server picks the number
// itself, so several sessions run side by side), the openbox window manager,
// a short key auto-repeat and optionally a logical resolution other than 96
// dots per inch. The command runs with DISPLAY set and Qt's xcb platform.
//
//   x11_session [--dpi <n>] [--timeout <seconds>] -- <command> [<arguments>...]
//
// Exits with the command's status. A command still running at the time-out
// is ended and the session fails (status 124); so does a server or window
// manager that does not come up within a few seconds. Every process started
// here ends with the session, also when the session itself is killed.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;        // for the server and the window manager each
constexpr int kRepeatDelayMs = 250;        // a held key repeats after this ...
constexpr int kRepeatIntervalMs = 40;      // ... every this often (25 per second)
constexpr int kTimedOutStatus = 124;       // as timeout(1) reports it
constexpr const char* kScreen = "1280x800x24";

volatile sig_atomic_t g_stopRequested = 0;

void RequestStop(int) { g_stopRequested = 1; }

// A session that cannot start: the processes started so far end as the
// session unwinds.
struct StartFailure {
    std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw StartFailure{what}; }

// Starts a program that dies with this process. keepFd stays open in it.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int keepFd = -1,
            bool quiet = false) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    if (keepFd >= 0)
        ::fcntl(keepFd, F_SETFD, 0);
    if (quiet) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    for (const std::string& entry : environment)
        ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::fprintf(stderr, "x11_session: cannot run %s: %s\n", args[0], std::strerror(errno));
    ::_exit(127);
}

// Waits for a process until the deadline; its status, or -1 if it still runs.
int WaitFor(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return 0;
        if (Clock::now() >= deadline || g_stopRequested)
            return -1;
        std::this_thread::sleep_for(10ms);
    }
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (WaitFor(pid, Clock::now() + 3s) == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// The display number the server writes once it listens.
int ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline = Clock::now() + kStartTimeout;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return -1;
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return -1;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return std::atoi(text.c_str());
}

bool WindowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool runs = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return runs;
}

// The logical resolution Qt and other toolkits read from the server's resources.
void SetLogicalDpi(Display* display, int dpi) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()), static_cast<int>(resources.size()));
}

// Click to focus, new windows focused, no key bindings of the window manager
// (every key reaches the program); a press on a window focuses and raises it
// and goes on to the window (a binding of the "Frame" context would take it).
const char kOpenboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse>
    <context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
  </mouse>
</openbox_config>
)";

struct Options {
    int dpi = 96;
    int timeoutSeconds = 120;
    std::vector<std::string> command;
};

Options Parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--dpi") && i + 1 < argc)
            o.dpi = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
            o.timeoutSeconds = std::atoi(argv[++i]);
        else
            Fail(std::string("unknown option ") + argv[i]);
    }
    for (++i; i < argc; ++i)
        o.command.emplace_back(argv[i]);
    if (o.command.empty() || o.dpi < 24 || o.timeoutSeconds <= 0)
        Fail("usage: x11_session [--dpi <n>] [--timeout <seconds>] -- <command> [<arguments>...]");
    return o;
}

// The session's own processes and files, ended and removed when it goes.
class Session {
public:
    ~Session() {
        Stop(command_);
        Stop(windowManager_);
        if (display_)
            XCloseDisplay(display_);
        Stop(server_);
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

    void StartServer(int dpi) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            Fail("no pipe");
        server_ = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", kScreen, "-dpi",
                         std::to_string(dpi), "-nolisten", "tcp", "-noreset"},
                        {}, fds[1], true);
        ::close(fds[1]);
        const int number = ReadDisplayNumber(fds[0]);
        ::close(fds[0]);
        if (number < 0)
            Fail("Xvfb did not start");
        displayName_ = ":" + std::to_string(number);
        display_ = XOpenDisplay(displayName_.c_str());
        if (!display_)
            Fail("cannot connect to Xvfb on " + displayName_);
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, kRepeatDelayMs, kRepeatIntervalMs);
        if (dpi != 96)
            SetLogicalDpi(display_, dpi);
        XSync(display_, False);
    }

    void StartWindowManager() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-x11-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail("no temporary folder");
        folder_ = pattern;
        const std::filesystem::path config = folder_ / "rc.xml";
        std::ofstream(config) << kOpenboxConfig;
        windowManager_ = Start({"openbox", "--sm-disable", "--config-file", config.string()},
                               {"DISPLAY=" + displayName_}, -1, true);
        const auto deadline = Clock::now() + kStartTimeout;
        while (!WindowManagerRuns(display_)) {
            if (Clock::now() >= deadline || WaitFor(windowManager_, Clock::now()) != -1)
                Fail("openbox did not start");
            std::this_thread::sleep_for(20ms);
        }
    }

    int Run(const std::vector<std::string>& command, int timeoutSeconds) {
        command_ = Start(command, {"DISPLAY=" + displayName_, "QT_QPA_PLATFORM=xcb"});
        const int status = WaitFor(command_, Clock::now() + std::chrono::seconds(timeoutSeconds));
        if (status == -1) {
            std::fprintf(stderr, "x11_session: %s %s within %d s; ended\n", command[0].c_str(),
                         g_stopRequested ? "was stopped" : "did not finish", timeoutSeconds);
            return kTimedOutStatus;
        }
        command_ = 0;
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return WEXITSTATUS(status);
    }

private:
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
    pid_t command_ = 0;
    Display* display_ = nullptr;
    std::string displayName_;
    std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) try {
    const Options options = Parse(argc, argv);
    ::signal(SIGINT, RequestStop);
    ::signal(SIGTERM, RequestStop);
    // Qt's own variables would scale the windows on top of the display's resolution.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING"})
        ::unsetenv(name);
    int status = kTimedOutStatus;
    {
        Session session;
        session.StartServer(options.dpi);
        session.StartWindowManager();
        status = session.Run(options.command, options.timeoutSeconds);
    }
    return status;
} catch (const StartFailure& failure) {
    std::fprintf(stderr, "x11_session: %s\n", failure.what.c_str());
    return kTimedOutStatus;
}
