// The class library's command ids that programs and resource scripts share:
// file, window and application commands, the recent-file commands, the
// document windows of the Window menu.
#pragma once

#ifndef ID_FILE_NEW
#define ID_FILE_NEW 0xE100           // 57600
#define ID_FILE_OPEN 0xE101          // 57601
#define ID_FILE_CLOSE 0xE102         // 57602
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#endif

// The recent-file list: one command per entry, at most 16.
#ifndef ID_FILE_MRU_FIRST
#define ID_FILE_MRU_FIRST 0xE110     // 57616
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE2 0xE111
#define ID_FILE_MRU_FILE3 0xE112
#define ID_FILE_MRU_FILE4 0xE113
#define ID_FILE_MRU_LAST 0xE11F      // 57631
#endif

#ifndef ID_WINDOW_NEW
#define ID_WINDOW_NEW 0xE130         // 57648
#define ID_WINDOW_ARRANGE 0xE131     // 57649
#define ID_WINDOW_CASCADE 0xE132     // 57650
#define ID_WINDOW_TILE_HORZ 0xE133   // 57651
#define ID_WINDOW_TILE_VERT 0xE134   // 57652
#endif

#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 0xE140          // 57664
#define ID_APP_EXIT 0xE141           // 57665
#endif

#ifndef ID_NEXT_PANE
#define ID_NEXT_PANE 0xE150
#define ID_PREV_PANE 0xE151
#endif

// The frame's standard child windows (AFX_IDW_PANE_FIRST for the view,
// AFX_IDW_STATUS_BAR, AFX_IDW_TOOLBAR) come with the control bars.

// The first command id of the document windows listed in the Window menu.
#ifndef AFX_IDM_FIRST_MDICHILD
#define AFX_IDM_FIRST_MDICHILD 0xFF00
#endif

// The program's title (the idle prompt AFX_IDS_IDLEMESSAGE comes with the tool bar).
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif
