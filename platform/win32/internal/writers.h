// Who besides the user may write a folder: could a user other than this one
// have made, renamed or removed an entry in it? The mode's group bit alone
// does not say: many users' groups hold them alone (useradd -U, with a umask
// of 002 on their desktops), and an access list may let anyone write.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Whether the user trusts an owner with a folder: the user or the superuser.
bool IsTrustedOwner(uid_t owner);

// Whether a group holds no user but this one and the superuser: none of its
// members in the group database is another, and no other account has it as
// its primary group. A group the databases do not know holds nobody; one
// they cannot answer for counts as holding others.
bool GroupHoldsOnlyThisUser(gid_t group);

// Whether a user other than this one and the superuser may write the object
// the descriptor is open on (O_PATH will do), whose status is info: its
// owner, when that is another user; everyone, when the mode lets them; its
// group, unless that holds only this user; and every user and group of an
// access list entry that lets them write.
bool OthersMayWrite(int descriptor, const struct stat& info);

}  // namespace platform
