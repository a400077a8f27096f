// The viewer's start: the one application object and the class library's
// program start with the process's arguments.
#include "app/COrvalenApp.h"
#include "platform/user/sessionend.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

namespace {

COrvalenApp theApp;

// The arguments after the program as one line, for the start-up log.
CString CommandLineText(int argc, char** argv) {
    CString text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += L" ";
        text += CString(platform::NativeToWide(argv[i]).c_str());
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // Standard input, output and error are open (on /dev/null where the
    // program was started without them) from before theApp was made: no
    // file, socket or pipe of the program takes their numbers.
    platform::HoldStandardDescriptors();
    // What the libraries write to descriptor 2 themselves (the font
    // configuration's complaint as the first window opens, GLib's and the X
    // connection's warnings) goes the way of the program's own lines: no
    // such write waits, wherever standard error goes.
    platform::TakeOverStandardError();
    AfxSetProgramArguments(argc, argv);
    // Logging out, or closing the terminal, ends the program as a close
    // would, without asking: what a close saves is saved. SIGPIPE is ignored
    // from here on, so a standard error piped to a reader that has gone
    // neither ends the program nor holds up its end.
    platform::EndSessionOnSignals();
    CString commandLine = CommandLineText(argc, argv);
    return AfxWinMain(nullptr, nullptr, commandLine.GetBuffer(), SW_SHOWNORMAL);
}
