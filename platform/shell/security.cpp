/*
 * Keeps security identifiers as fixed-size heap records and answers membership by comparing them
 * with two known ones. CheckTokenMembership and FreeSid cast the opaque PSID back to that record,
 * so they must be given pointers made by AllocateAndInitializeSid.
 */
#include "platform/shell/securitybaseapi.h"

#include "platform/win32/errors.h"

#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {

struct Sid {
    BYTE revision;
    BYTE subAuthorityCount;
    SID_IDENTIFIER_AUTHORITY authority;
    DWORD subAuthority[8];
};

bool Is(const Sid& sid, const SID_IDENTIFIER_AUTHORITY& authority, std::initializer_list<DWORD> subs) {
    // Comparing the counts first keeps a shorter SID from matching on its leading part: S-1-5-32
    // is not S-1-5-32-544.
    if (std::memcmp(sid.authority.Value, authority.Value, 6) != 0 || sid.subAuthorityCount != subs.size())
        return false;
    std::size_t i = 0;
    for (DWORD sub : subs)
        if (sid.subAuthority[i++] != sub)
            return false;
    return true;
}

}  // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD s0, DWORD s1, DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7,
                              PSID* pSid) {
    if (pIdentifierAuthority == nullptr || pSid == nullptr || nSubAuthorityCount == 0 || nSubAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* sid = new Sid{1, nSubAuthorityCount, *pIdentifierAuthority, {s0, s1, s2, s3, s4, s5, s6, s7}};
    // Values past the count are cleared: with a count of 2, s2 to s7 are ignored.
    for (int i = nSubAuthorityCount; i < 8; ++i)
        sid->subAuthority[i] = 0;
    *pSid = sid;
    return TRUE;
}

PVOID FreeSid(PSID pSid) {
    // The cast gives delete the type that new made; a null pointer does nothing.
    delete static_cast<Sid*>(pSid);
    return nullptr;
}

BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, BOOL* IsMember) {
    if (TokenHandle != nullptr || SidToCheck == nullptr || IsMember == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Sid& sid = *static_cast<const Sid*>(SidToCheck);
    const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    const SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    if (Is(sid, nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}))
        *IsMember = geteuid() == 0;
    else
        *IsMember = Is(sid, world, {SECURITY_WORLD_RID});
    // TRUE says only that the question was valid; the answer is in *IsMember, FALSE for an unknown
    // group.
    return TRUE;
}
