// The registration of each control's window class.
#pragma once

namespace platform::controls {

void RegisterButtonClass();
void RegisterEditClass();
void RegisterStaticClass();
void RegisterListBoxClasses();  // "ListBox" and "ComboLBox"
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterProgressClass();
void RegisterToolTipClass();
void RegisterHeaderClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterTabControlClass();
void RegisterRichTextViewClass();

// Every class above, once.
void RegisterStandardClasses();

}  // namespace platform::controls
