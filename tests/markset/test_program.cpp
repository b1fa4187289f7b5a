// The installed positioner as a job host meets it: laid out into a temporary prefix by the install rules,
// given its inputs with the installed `inifile` and started as a process of its own from its folder. It
// draws its first frame and ends there (TOLVAR_REPORT_FIRST_FRAME): the positioner writes nothing at its
// start, so the host's file is as the host left it. OK, the close box and Esc are the in-process handshake
// tests' part.
#include "tests/support/InstalledTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class InstalledMarkset : public testsupport::InstalledTool<> {
protected:
    void SetUp() override
    {
        InstalledTool::SetUp();
        ASSERT_TRUE(fs::exists(data / "tolvarmarkset"));
        ASSERT_TRUE(fs::is_directory(data / "UserData"));
    }
    fs::path Settings() const { return data / "UserData/MachineInfo.ini"; }
};

TEST_F(InstalledMarkset, StartsFromTheHostsInputsAndWritesNothing)
{
    for (auto [key, value] : {std::pair{"PatternNo", "3"},
                              {"ImgH", "100"},
                              {"ImgW", "150"},
                              {"PosX", "150.26"},
                              {"PosY", "400"},
                              {"Show", "1"}})
        host.Set(Settings(), "ShowMarksetApp", key, value);
    const std::string before = testsupport::ReadBytes(Settings());
    const Ended e = Run("tolvarmarkset");
    ASSERT_TRUE(e.finished);
    EXPECT_EQ(e.exitCode, 0) << e.output;
    EXPECT_TRUE(e.drewFrame) << e.output;
    EXPECT_EQ(testsupport::ReadBytes(Settings()), before);
}

// Without the host's file the positioner starts all the same, from zeros, and makes no file.
TEST_F(InstalledMarkset, StartsWithoutTheHostsFileAndMakesNone)
{
    const Ended e = Run("tolvarmarkset");
    ASSERT_TRUE(e.finished);
    EXPECT_EQ(e.exitCode, 0) << e.output;
    EXPECT_TRUE(e.drewFrame) << e.output;
    EXPECT_FALSE(fs::exists(Settings()));
}

}  // namespace
