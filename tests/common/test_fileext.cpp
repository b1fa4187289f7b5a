// The extended file: its modes, its open flag and access mode, and reads refused where they must be.
#include "common/CFileExt.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

TEST(FileExt, ModesOpenAsTheTableSays)
{
    TempFolder dir;
    const auto path = dir / "job.prn";
    const QString name = QString::fromStdString(path.string());
    struct Row {
        unsigned mode;
        int open;
        int access;
        bool reads;
        bool empties;
    };
    const std::vector<Row> rows = {
        {CFileExt::modeRead, 1, 0, true, false},
        {CFileExt::modeCreate, 1, 1, false, true},
        {CFileExt::modeReadShareAll, 1, 0, true, false},
        {CFileExt::modeCreateShareAll, 1, 1, false, true},
        {CFileExt::modeCreateReadWriteShareAll, 1, 2, true, true},
        {2, 0, 0, false, false},
        {0x1000, 0, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        WriteBytes(path, "hello");
        CFileExt file;
        EXPECT_EQ(file.OpenExt(name, row.mode), row.open);
        EXPECT_EQ(file.IsOpenExt(), row.open == 1);
        EXPECT_EQ(file.AccessMode(), row.access);
        EXPECT_EQ(file.PathExt(), row.open ? name : QString());
        EXPECT_EQ(file.OpenError(), row.open ? 0 : EINVAL);
        char buf[8] = {};
        if (row.empties) {
            EXPECT_TRUE(file.Write("abc", 3));
            file.SeekToBegin();
        } else {
            EXPECT_FALSE(file.Write("abc", 3));
        }
        EXPECT_EQ(file.ReadExt(buf, sizeof buf), row.reads ? (row.empties ? 3u : 5u) : 0u);
        file.CloseExt();
        EXPECT_FALSE(file.IsOpenExt());
        EXPECT_EQ(file.AccessMode(), 0);
        EXPECT_TRUE(file.PathExt().isEmpty());
        EXPECT_EQ(ReadBytes(path), row.empties ? "abc" : "hello");
    }
}

TEST(FileExt, FailedOpenLeavesItClosed)
{
    TempFolder dir;
    CFileExt file;
    char buf[4];
    EXPECT_EQ(file.OpenExt(QString::fromStdString((dir / "missing.prn").string()), CFileExt::modeRead), 0);
    EXPECT_EQ(file.OpenError(), ENOENT);
    EXPECT_EQ(file.ReadExt(buf, sizeof buf), 0u);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.Seek(0, 0), -1);

    EXPECT_EQ(file.OpenExt(QString::fromStdString(dir.path().string()), CFileExt::modeRead), 0) << "a folder";
    EXPECT_EQ(file.OpenError(), EISDIR);

    // A failed open closes what was open before.
    const auto present = dir / "present.prn";
    WriteBytes(present, "data");
    ASSERT_EQ(file.OpenExt(QString::fromStdString(present.string()), CFileExt::modeRead), 1);
    EXPECT_EQ(file.OpenExt(QString::fromStdString((dir / "missing.prn").string()), CFileExt::modeRead), 0);
    EXPECT_FALSE(file.IsOpenExt());
    EXPECT_TRUE(file.PathExt().isEmpty());
}

TEST(FileExt, LengthPositionAndSeek)
{
    TempFolder dir;
    const auto path = dir / "fw.bin";
    std::string content(100000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    WriteBytes(path, content);
    CFileExt file;
    ASSERT_EQ(file.OpenExt(QString::fromStdString(path.string()), CFileExt::modeRead), 1);
    EXPECT_EQ(file.GetLength(), 100000);
    std::string all(200000, '\0');
    EXPECT_EQ(file.ReadExt(all.data(), 200000), 100000u);
    all.resize(100000);
    EXPECT_EQ(all, content);
    EXPECT_EQ(file.GetPosition(), 100000);
    EXPECT_EQ(file.Seek(-10, 2), 99990);
    EXPECT_EQ(file.Seek(5, 1), 99995);
    EXPECT_EQ(file.Seek(-1, 0), -1);
    file.SeekToBegin();
    EXPECT_EQ(file.GetPosition(), 0);
    char c = 0;
    EXPECT_EQ(file.ReadExt(&c, 1), 1u);
    EXPECT_EQ(c, content[0]);
}

}  // namespace
