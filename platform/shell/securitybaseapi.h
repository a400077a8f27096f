// Security identifiers and the administrator test. Here the administrator is
// the superuser: a process whose effective user id is 0 is a member of the
// built-in Administrators group, any other is not.
#pragma once

#include "platform/win32/types.h"

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;
using PSID = void*;

#define SECURITY_NULL_SID_AUTHORITY {{0, 0, 0, 0, 0, 0}}
#define SECURITY_WORLD_SID_AUTHORITY {{0, 0, 0, 0, 0, 1}}
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}
constexpr DWORD SECURITY_WORLD_RID = 0x00000000;
constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 0x00000020;
constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 0x00000220;

// A SID of up to 8 sub-authorities; free it with FreeSid.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                              DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                              DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid);
PVOID FreeSid(PSID pSid);
// TokenHandle must be null (the calling thread's own token). Members: of the
// built-in Administrators (S-1-5-32-544) when the effective user id is 0; of
// Everyone (S-1-1-0) always; of no other group.
BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, BOOL* IsMember);
