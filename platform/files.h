// File attributes, folder scans, opening a regular file and the program's own folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace platform::files {

// The folder of the running program's file, without a trailing separator; TOLVAR_PROGRAM_FOLDER when that
// variable is set (tests, and running from the build tree).
std::filesystem::path ProgramFolder();

// Read-only is the owner's write bit.
bool IsReadOnly(const std::filesystem::path& file);
// Sets or clears read-only; time stamps are kept. False when the file is missing or the change fails.
bool SetReadOnly(const std::filesystem::path& file, bool readOnly);
// Clears every attribute (read-only included), keeping the time stamps; a missing file is skipped (false).
bool ClearAttributes(const std::filesystem::path& file);

// The names (not paths) of the regular files in `folder` whose names match `pattern` ('*' and '?'
// wildcards, compared case-insensitively; "*.*" matches every name), sorted by name without regard to
// case. Empty when the folder is missing.
std::vector<std::filesystem::path> FindFiles(const std::filesystem::path& folder, const std::string& pattern);

// The path under which a file system blind to letter case, as the one the job files come from, finds
// `file`: `file` itself when its name is in its folder (whatever stands there), else its folder with the one
// name there that differs from `file`'s only in letter case. `file` itself when no name or more than one
// name there differs only so: two such files stand for none.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& file);

// What OpenRegularFile found at a name.
enum class FileKind { Unknown, Regular, Fifo, CharacterDevice, BlockDevice, Folder, Socket, Special };

struct OpenedFile {
    int fd = -1;                        // the open regular file; -1 when none was opened
    FileKind kind = FileKind::Unknown;  // what the name is; Unknown when the system let nobody look
    int error = 0;                      // errno of the step that failed; 0 when the name is no regular file
    struct stat st {};                  // the open file's status

    // The name is there, but it is something else than a regular file.
    bool OtherKind() const { return kind != FileKind::Regular && kind != FileKind::Unknown; }
};

// Opens `name` (in the folder of descriptor `dirFd`, or as a path with AT_FDCWD) by the open flags `flags`
// (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...; `mode` for a file they create) when it is a regular file (a
// symbolic link is followed), without ever waiting: its kind is looked at before the open, so a device or a
// FIFO is never opened, and again on the open file, which is opened without blocking, so a name swapped in
// between cannot slip another kind in nor hold anybody up. The descriptor is close-on-exec, and blocking
// again unless `flags` hold O_NONBLOCK; the caller closes it.
OpenedFile OpenRegularFile(int dirFd, const char* name, int flags, mode_t mode = 0666);

// Opens `file` for reading by OpenRegularFile. Returns the descriptor, or -1: then `otherKind`, when given,
// names what the path is instead ("a FIFO", "a character device", "a block device", "a folder", "a
// socket"), or is left empty when the system refused the open (missing, no access: errno tells why).
int OpenRegularFileNoWait(const std::filesystem::path& file, std::string* otherKind = nullptr);

// Closes a descriptor when it goes out of scope; -1 is none.
class ClosedOnExit {
public:
    explicit ClosedOnExit(int fd) : m_fd(fd) {}
    ~ClosedOnExit();
    ClosedOnExit(const ClosedOnExit&) = delete;
    ClosedOnExit& operator=(const ClosedOnExit&) = delete;

private:
    int m_fd;
};

}  // namespace platform::files
