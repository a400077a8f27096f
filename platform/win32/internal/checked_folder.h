// A folder opened one component at a time from descriptors, each link read
// from the descriptor of the link itself and judged where it is met, so that
// the folder checked is the folder used: no swap of a folder for a link
// between the check and the use changes where a file lands. Files are then
// made and opened in it through its descriptor, never again by name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class CheckedFolder {
public:
    // Which links on the way may be followed.
    enum class Links {
        kTrusted,           // only the user's and the superuser's (the program's own places)
        kTrustedWhereShared,  // any in a folder only the user may write; elsewhere as kTrusted
    };

    // Opens the folder (absolute, or relative to the current folder).
    // Refused (EACCES, RefusedForLink) when a link on the way may not be
    // followed; ELOOP beyond 40 links, as the system counts them.
    explicit CheckedFolder(const std::string& folder, Links links = Links::kTrusted);

    // Opens the folder that holds a file's path: its last component, while
    // that is a link that may be followed, leads on to the link's target;
    // Name() is then what the path names in the folder (which need not
    // exist, and is no link that was followed).
    static CheckedFolder HoldingFile(const std::string& path, Links links);

    ~CheckedFolder();
    CheckedFolder(CheckedFolder&& other) noexcept;
    CheckedFolder(const CheckedFolder&) = delete;
    CheckedFolder& operator=(const CheckedFolder&) = delete;
    CheckedFolder& operator=(CheckedFolder&&) = delete;

    bool IsOpen() const { return m_descriptor >= 0; }
    // errno of a refused or failed open.
    int Error() const { return m_error; }
    // Whether the open was refused for a link of another user's on the way.
    bool RefusedForLink() const { return m_refusedForLink; }
    // Where a walk that failed with ENOENT found nothing: the path, through
    // no link, of the first folder on the way that does not exist (where a
    // link led, the folder it names).
    const std::string& Missing() const { return m_missing; }
    // An O_PATH descriptor, for the *at calls.
    int Descriptor() const { return m_descriptor; }
    const struct stat& Info() const { return m_info; }
    // The file's name in the folder (HoldingFile); empty for a folder.
    const std::string& Name() const { return m_name; }
    // The folder's absolute path through no link: the folders the walk
    // entered, each by its name in the one before.
    const std::string& Path() const { return m_path; }
    // Whether an entry the user makes here stays the user's where it is: no
    // other user can rename, remove or swap the folder, one above it, or a
    // link that led to it (every folder on the way is the user's or the
    // superuser's, and others may write in it only where the sticky bit keeps
    // the next one's owner alone), and others may not write here but where
    // the sticky bit keeps the user's own entries.
    bool KeepsTheUsersEntries() const;
    // Whether a user other than this one and the superuser may make, rename
    // or remove entries here (OthersMayWrite).
    bool OthersMayWriteHere() const;

private:
    CheckedFolder() = default;
    void Walk(const std::string& path, Links links, bool holdingFile);
    void Refuse(int error);

    int m_descriptor = -1;
    int m_error = 0;
    bool m_refusedForLink = false;
    struct stat m_info {};
    std::string m_name;
    std::string m_path;
    std::string m_missing;
    bool m_fixedInPlace = false;  // no other user can move the folder or change its way
};

}  // namespace platform
