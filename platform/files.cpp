/*
 * Wraps POSIX file calls: finding the program's folder, using the owner-write bit as a read-only
 * flag, listing names by wildcard, looking up names without regard to case, and opening a path
 * only when it is a regular file. Name matching folds both sides to UTF-16 through codepage_text,
 * so '*' and '?' count UTF-16 units and case is ignored the way FoldCase sees it. OpenRegularFile
 * checks the kind before and after opening, and opens without blocking, so a FIFO or device in a
 * file's place is reported by its kind.
 */
#include "platform/files.h"

#include "platform/codepage_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

std::filesystem::path WithoutTrailingSeparator(std::string folder)
{
    // A lone "/" is kept: "/opt/app//" becomes "/opt/app", and "/" stays "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// '*' matches any run of characters, '?' exactly one; both sides already folded.
bool WildcardMatch(std::u16string_view name, std::u16string_view pattern)
{
    // Greedy matching with backtracking to the last '*': starP is that star's place in the pattern
    // and starN is how far into the name it has reached. For example, with "a*c" against "abbc",
    // the star first takes nothing, then "b", then "bb", after which 'c' matches.
    std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty remainder.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

std::u16string Folded(std::string_view utf8)
{
    std::u16string text = codepage::Utf8ToUtf16(utf8);
    for (char16_t& c : text)
        c = codepage::FoldCase(c);
    return text;
}

bool ChangeOwnerWrite(const std::filesystem::path& file, bool writable)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    // Keeps the permission, setuid, setgid and sticky bits; only the owner's write bit changes.
    mode_t mode = st.st_mode & 07777;
    mode = writable ? (mode | S_IWUSR) : (mode & ~static_cast<mode_t>(S_IWUSR));
    // chmod changes no time stamp but the status-change time, which no program reads.
    return ::chmod(file.c_str(), mode) == 0;
}

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode))
        return FileKind::CharacterDevice;
    if (S_ISBLK(mode))
        return FileKind::BlockDevice;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Special;
}

const char* KindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Fifo: return "a FIFO";
    case FileKind::CharacterDevice: return "a character device";
    case FileKind::BlockDevice: return "a block device";
    case FileKind::Folder: return "a folder";
    case FileKind::Socket: return "a socket";
    default: return "a special file";
    }
}

}  // namespace

std::filesystem::path ProgramFolder()
{
    // A non-empty environment variable takes priority over the executable's folder.
    if (const char* env = std::getenv("TOLVAR_PROGRAM_FOLDER"); env && *env)
        return WithoutTrailingSeparator(env);
    std::string exe(4096, '\0');
    // readlink writes no terminating null, so its returned length sizes the string.
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    // Without /proc, the current folder is used instead.
    if (n <= 0)
        return WithoutTrailingSeparator(std::filesystem::current_path().string());
    exe.resize(static_cast<std::size_t>(n));
    return WithoutTrailingSeparator(std::filesystem::path(exe).parent_path().string());
}

bool IsReadOnly(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    // A file that cannot be stat'ed counts as writable.
    return (st.st_mode & S_IWUSR) == 0;
}

bool SetReadOnly(const std::filesystem::path& file, bool readOnly) { return ChangeOwnerWrite(file, !readOnly); }

bool ClearAttributes(const std::filesystem::path& file) { return ChangeOwnerWrite(file, true); }

std::vector<std::filesystem::path> FindFiles(const std::filesystem::path& folder, const std::string& pattern)
{
    std::vector<std::filesystem::path> found;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return found;
    // "*.*" stands for every name, with or without a dot.
    const std::u16string folded = pattern == "*.*" ? std::u16string(u"*") : Folded(pattern);
    struct Entry {
        std::u16string key;
        std::string name;
    };
    std::vector<Entry> entries;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::u16string key = Folded(name);
        if (!WildcardMatch(key, folded))
            continue;
        struct stat st {};
        // fstatat follows symbolic links, so a link to a regular file is listed, while a link to a
        // folder and a dangling link are not.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        entries.push_back({std::move(key), name});
    }
    ::closedir(dir);
    // Sorted by folded name, with the raw name breaking ties between names that differ only in
    // case, so the order never depends on readdir.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.name < b.name; });
    for (Entry& e : entries)
        found.emplace_back(std::move(e.name));
    return found;
}

std::filesystem::path FindIgnoringCase(const std::filesystem::path& file)
{
    struct stat st {};
    // Only a name that is truly missing is searched for. An existing path, any other lstat error,
    // or a path with no filename part comes back unchanged.
    if (::lstat(file.c_str(), &st) == 0 || errno != ENOENT || !file.has_filename())
        return file;
    const std::filesystem::path folder = file.parent_path();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return file;
    const std::u16string wanted = codepage::Utf8ToUtf16(file.filename().native());
    std::string found;
    int matches = 0;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // A name that is no text (not UTF-8) is compared with nothing: its folding would not be its own.
        bool valid = true;
        const std::u16string text = codepage::Utf8ToUtf16(name, &valid);
        if (!valid || !codepage::EqualsNoCase(text, wanted))
            continue;
        found = name;
        // Two matches are ambiguous, so the search stops and the path comes back as it was given.
        if (++matches > 1)
            break;
    }
    ::closedir(dir);
    return matches == 1 ? folder / found : file;
}

OpenedFile OpenRegularFile(int dirFd, const char* name, int flags, mode_t mode)
{
    OpenedFile file;
    struct stat& st = file.st;
    // A name that is missing or cannot be looked at is left to the open, which may create it or says why not.
    if (::fstatat(dirFd, name, &st, 0) == 0) {
        file.kind = KindOf(st.st_mode);
        // A FIFO or device seen here is not opened at all.
        if (file.OtherKind())
            return file;
    }
    int fd;
    // O_NONBLOCK stops the open from waiting for a writer if a FIFO takes the name after the
    // check, and O_NOCTTY keeps a terminal from becoming the controlling one.
    do
        fd = ::openat(dirFd, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    // Checked again on the descriptor, because the name may have been replaced after fstatat.
    if (::fstat(fd, &st) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    file.kind = KindOf(st.st_mode);
    if (file.OtherKind()) {
        ::close(fd);
        return file;
    }
    // The non-blocking flag was needed only for the open, and is taken off unless the caller asked
    // for it.
    if ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    file.fd = fd;
    return file;
}

int OpenRegularFileNoWait(const std::filesystem::path& file, std::string* otherKind)
{
    const OpenedFile opened = OpenRegularFile(AT_FDCWD, file.c_str(), O_RDONLY);
    if (opened.fd < 0) {
        // For another kind of file, only its name is reported and errno is left as it is;
        // otherwise errno carries the open's error.
        if (opened.OtherKind()) {
            if (otherKind)
                *otherKind = KindName(opened.kind);
        } else {
            errno = opened.error;
        }
    }
    return opened.fd;
}

ClosedOnExit::~ClosedOnExit()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace platform::files
