// Ids of the resources in Frames.rc, which the build compiles into a module
// that the framework tests make their resource handle.
#pragma once

#define IDR_MAINFRAME 1
#define IDR_TRACETYPE 128

// Commands, each handled by one target of the routing (or by none).
#define ID_IN_VIEW 40001
#define ID_IN_DOCUMENT 40002
#define ID_IN_CHILD_FRAME 40003
#define ID_IN_MAIN_FRAME 40004
#define ID_IN_APPLICATION 40005
#define ID_HANDLED_BY_NOBODY 40006
#define ID_DISABLED_IN_VIEW 40007
#define ID_CHILD_CLOSES_ITSELF 40008
#define ID_SUB_FIRST 40020
// Reached only by keys: no menu holds them.
#define ID_KEY_OF_DOCUMENT 40030
#define ID_KEY_OF_FRAME 40031
#define ID_KEY_DISABLED 40032
