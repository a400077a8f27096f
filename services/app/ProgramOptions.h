// The program options sheet, which the application shows: code below the
// application (the views' "Adjust Time Format..." command) opens it at a page
// through the handler the application installs. Without one nothing opens.
#pragma once

// Installs the handler (null: none) and returns the previous one.
using ProgramOptionsHandler = void (*)(int page);
ProgramOptionsHandler SetProgramOptionsHandler(ProgramOptionsHandler handler);
// Shows the sheet at the page (0 the first).
void ShowProgramOptions(int page);
