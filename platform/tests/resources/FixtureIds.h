// Ids of the resources in Fixture.rc, which the build compiles into a module.
#pragma once

#define IDD_FIXTURE 100
#define IDC_LABEL 1001
#define IDC_PROGRESS 1002
#define IDC_EDIT 1003
#define IDC_BACKUP 1004
#define IDI_FIXTURE 300
#define IDR_FIXTURE_MENU 200

// A bundle with gaps (ids 16 to 31), and one string of another bundle.
#define IDS_FIRST 16
#define IDS_SECOND 17
#define IDS_LAST_OF_BUNDLE 31
#define IDS_OTHER_BUNDLE 40
