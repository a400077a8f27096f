// The program run in this process with a script: the script runs once the
// main frame is up, then the frame closes, which ends the program (unless the
// script ends it itself later, closing the frame from another thread).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"

namespace app_test {

class CScriptedProgram : public COrvalenApp {
public:
    std::function<void(CMainFrame*)> script;
    bool closeAfterScript = true;

    BOOL InitInstance() override {
        if (!COrvalenApp::InitInstance())
            return FALSE;
        script(static_cast<CMainFrame*>(m_pMainWnd));
        if (m_pMainWnd && closeAfterScript)
            m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    }
};

// Runs the program object that was made last (the class library's one
// application) from start to end, with the command line's arguments after
// the program's name; its exit code.
inline int RunProgram(const std::vector<std::string>& arguments = {}) {
    std::vector<const char*> args{"orvalen"};
    for (const std::string& argument : arguments)
        args.push_back(argument.c_str());
    AfxSetProgramArguments(static_cast<int>(args.size()), args.data());
    const int code = AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    AfxSetProgramArguments(0, nullptr);
    return code;
}

}  // namespace app_test
