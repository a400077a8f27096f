// A folder opened by its real path one component at a time, none of them a
// link, so that the folder checked is the folder used: the files the program
// keeps for itself are made in it through its descriptor, never again by name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

// Whether the user trusts an owner with a folder: the user or the superuser.
bool IsTrustedOwner(uid_t owner);

// Whether a user besides the owner may make, rename or remove entries: the
// group's write bit counts whoever the group holds (an access list that lets
// anyone else write shows there too).
bool OthersMayWrite(mode_t mode);

class CheckedFolder {
public:
    // Opens the folder (absolute, or relative to the current folder). Refused
    // (EACCES) when a link on the way as written belongs to another user (not
    // the superuser), or when a folder on the real path became a link meanwhile.
    explicit CheckedFolder(const std::string& folder);
    ~CheckedFolder();
    CheckedFolder(const CheckedFolder&) = delete;
    CheckedFolder& operator=(const CheckedFolder&) = delete;

    bool IsOpen() const { return m_descriptor >= 0; }
    // errno of a refused or failed open.
    int Error() const { return m_error; }
    // An O_PATH descriptor, for the *at calls.
    int Descriptor() const { return m_descriptor; }
    const struct stat& Info() const { return m_info; }
    const std::string& RealPath() const { return m_realPath; }
    // Whether no other user can rename, remove or swap the folder or one above
    // it: every folder above is the user's or the superuser's, and others may
    // write in it only where the sticky bit keeps the next one's owner alone.
    bool IsFixedInPlace() const { return m_fixedInPlace; }

private:
    bool Refuse(int error);

    int m_descriptor = -1;
    int m_error = 0;
    struct stat m_info {};
    std::string m_realPath;
    bool m_fixedInPlace = false;
};

}  // namespace platform
