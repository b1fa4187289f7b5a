// File attributes, folder scans and the program folder.
#include "platform/files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files = platform::files;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

TEST(Files, ProgramFolderIsTheProgramsOwnOrTheVariable)
{
    // The value is copied into a string at once, since the setenv and unsetenv calls below may
    // invalidate the pointer getenv returned.
    const char* saved = std::getenv("TOLVAR_PROGRAM_FOLDER");
    const std::string keep = saved ? saved : "";
    unsetenv("TOLVAR_PROGRAM_FOLDER");
    const auto own = files::ProgramFolder();
    EXPECT_TRUE(std::filesystem::is_directory(own));
    // Without the variable, the folder is the one holding the running executable as /proc/self/exe
    // names it.
    EXPECT_TRUE(std::filesystem::equivalent(own, std::filesystem::read_symlink("/proc/self/exe").parent_path()));
    setenv("TOLVAR_PROGRAM_FOLDER", "/opt/tolvar/", 1);
    // The variable's trailing slash is not kept in the returned path.
    EXPECT_EQ(files::ProgramFolder(), std::filesystem::path("/opt/tolvar"));
    // The environment is put back as it was, so later tests see the variable as before.
    if (saved)
        setenv("TOLVAR_PROGRAM_FOLDER", keep.c_str(), 1);
    else
        unsetenv("TOLVAR_PROGRAM_FOLDER");
}

TEST(Files, ReadOnlyIsTheOwnerWriteBitAndTimeStampsStay)
{
    TempFolder dir;
    const auto file = dir / "MachineInfo.ini";
    WriteBytes(file, "x");
    // Mode 0444 leaves no write bit, so IsReadOnly must report true.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // The first timespec sets the access time and the second the modification time; both must
    // survive ClearAttributes unchanged.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    EXPECT_TRUE(files::IsReadOnly(file));
    EXPECT_TRUE(files::ClearAttributes(file));
    EXPECT_FALSE(files::IsReadOnly(file));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Clearing the attributes of a 0444 file gives exactly 0644: the owner write bit comes back
    // and nothing else changes.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);

    EXPECT_TRUE(files::SetReadOnly(file, true));
    EXPECT_TRUE(files::IsReadOnly(file));
    EXPECT_TRUE(files::SetReadOnly(file, false));
    EXPECT_FALSE(files::IsReadOnly(file));

    // On a missing file every call reports false, and none of them creates it.
    EXPECT_FALSE(files::ClearAttributes(dir / "missing.ini"));
    EXPECT_FALSE(files::SetReadOnly(dir / "missing.ini", true));
    EXPECT_FALSE(files::IsReadOnly(dir / "missing.ini"));
}

TEST(Files, FindFilesMatchesWildcardsWithoutRegardToCase)
{
    TempFolder dir;
    for (const char* name : {"b.jpg", "A.JPG", "c.jpeg", "readme", "x.ini", "y.INI", "ZaduRodiruFW_1.bin"})
        WriteBytes(dir / name, "");
    // A folder whose name matches *.jpg must not be listed: only files are returned.
    std::filesystem::create_directory(dir / "folder.jpg");

    using Names = std::vector<std::filesystem::path>;
    struct Row {
        std::string pattern;
        Names expected;
    };
    // The expected lists are in order without regard to case (A.JPG before b.jpg,
    // ZaduRodiruFW_1.bin last), "*.*" also matches readme, which has no dot, and "?" stands for
    // exactly one character.
    const std::vector<Row> rows = {
        {"*.jpg", {"A.JPG", "b.jpg"}},
        {"*.ini", {"x.ini", "y.INI"}},
        {"?.jp*", {"A.JPG", "b.jpg", "c.jpeg"}},
        {"zadurodirufw*", {"ZaduRodiruFW_1.bin"}},
        {"*.*", {"A.JPG", "b.jpg", "c.jpeg", "readme", "x.ini", "y.INI", "ZaduRodiruFW_1.bin"}},
        {"readme", {"readme"}},
        {"*.png", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(files::FindFiles(dir.path(), row.pattern), row.expected);
    }
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(files::FindFiles(dir / "missing", "*").empty());
}

// A name missing as written is found as the one name of its folder that differs from it only in letter case,
// whatever stands there; an exact name wins, and two names that differ only in case stand for none.
TEST(Files, FindIgnoringCaseTakesTheOneNameThatDiffersOnlyInCase)
{
    TempFolder dir;
    // a.tif and A.TIF both exist, so a.Tif differs only in case from two names and comes back as
    // asked; likewise EXACT.TIF, while exact.tif matches exactly and wins; poster.c.tif.bak
    // differs by more than case and does not count.
    for (const char* name : {"poster.K.TIF", "a.tif", "A.TIF", "exact.tif", "EXACT.tif", "poster.c.tif.bak"})
        WriteBytes(dir / name, "");
    // A folder is found like a file.
    std::filesystem::create_directory(dir / "Sub.TIF");
    // A dangling link is matched by its name, although it leads to nothing.
    std::filesystem::create_symlink("nowhere", dir / "dangling.tif");
    // The 0xFF byte makes the name invalid UTF-8; the row for it expects the name asked for back,
    // not this file.
    WriteBytes(dir / "x\xff.tif", "");  // no UTF-8

    struct Row {
        const char* asked;
        const char* found;
    };
    const Row rows[] = {
        {"poster.k.tif", "poster.K.TIF"}, {"POSTER.K.TIF", "poster.K.TIF"}, {"a.Tif", "a.Tif"},
        {"exact.tif", "exact.tif"},       {"EXACT.TIF", "EXACT.TIF"},       {"sub.tif", "Sub.TIF"},
        {"poster.c.tif", "poster.c.tif"}, {"DANGLING.tif", "dangling.tif"}, {"dangling.tif", "dangling.tif"},
        {"X\xff.TIF", "X\xff.TIF"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(files::FindIgnoringCase(dir / row.asked), dir / row.found) << row.asked;
    // When the parent folder is missing, the path comes back unchanged.
    EXPECT_EQ(files::FindIgnoringCase(dir / "missing" / "a.tif"), dir / "missing" / "a.tif");
}

// Only a regular file opens; anything else is refused at once, named, and never waited on.
TEST(Files, OnlyARegularFileOpensAndNothingElseIsWaitedOn)
{
    TempFolder dir;
    WriteBytes(dir / "image.bin", "abc");
    std::filesystem::create_symlink(dir / "image.bin", dir / "link.bin");
    std::filesystem::create_directory(dir / "folder.bin");
    // An ordinary open of a FIFO for reading waits for a writer; this case checks that the call
    // returns at once instead.
    ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0600), 0);
    struct Row {
        std::filesystem::path path;
        bool opens;
        std::string kind;
    };
    // The kind stays empty for the regular file, the link that leads to it and the missing file;
    // only a path that exists but is not a regular file is named.
    const Row rows[] = {
        {dir / "image.bin", true, ""},
        {dir / "link.bin", true, ""},
        {dir / "fifo.bin", false, "a FIFO"},
        {dir / "folder.bin", false, "a folder"},
        {"/dev/null", false, "a character device"},
        {dir / "missing.bin", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.string());
        std::string kind;
        const int fd = files::OpenRegularFileNoWait(row.path, &kind);
        EXPECT_EQ(fd >= 0, row.opens);
        EXPECT_EQ(kind, row.kind);
        if (fd >= 0) {
            char bytes[4] = {};
            // The 4-byte buffer reads back exactly the 3 bytes written, "abc".
            EXPECT_EQ(::read(fd, bytes, sizeof bytes), 3) << "the descriptor reads";
            // The descriptor must come back in blocking mode, with O_NONBLOCK cleared, and with
            // close-on-exec set.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again";
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }
    }
}

}  // namespace
