// The install rules of the data folder, run into a temporary prefix: the folders the programs write into
// exist, the language files and the manual are there byte for byte, and no settings file is installed.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(DataInstall, LaysOutTheDataFolderBesideTheProgram)
{
    const fs::path script = TOLVAR_DATA_INSTALL_SCRIPT;
    ASSERT_TRUE(fs::exists(script)) << script;

    testsupport::TempFolder temp;
    const fs::path prefix = temp / "dist";
    const std::string command = std::string("'") + TOLVAR_CMAKE_COMMAND + "' -DCMAKE_INSTALL_PREFIX=" +
                                Quoted(prefix) + " -P " + Quoted(script) + " > " + Quoted(temp / "install.log") +
                                " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadBytes(temp / "install.log");

    const fs::path dataFolder = prefix / "TolvarPR880XT";
    for (const fs::path& folder : {prefix / "UserData", dataFolder / "UserData", dataFolder / "UserData/MediaType",
                                  dataFolder / "TestPattern/Varnish/Mark", dataFolder / "TestPattern/Varnish/Preview"}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    // Settings are created by the programs with their defaults, and pictures by the mark maker: none is
    // shipped.
    for (const fs::path& folder : {prefix / "UserData", dataFolder / "UserData", dataFolder / "TestPattern"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }

    for (const char* name : {"LangENU.ini", "LangGER.ini", "LangCHT.ini"}) {
        const fs::path installed = dataFolder / "Language" / name;
        ASSERT_TRUE(fs::exists(installed)) << installed;
        EXPECT_EQ(testsupport::ReadBytes(installed), testsupport::ReadBytes(fs::path(TOLVAR_DATA_SOURCE_DIR) / "Language" / name));
    }

    // The manual opens in a viewer only when its cross-reference table lies where the trailer says.
    const std::string pdf = testsupport::ReadBytes(dataFolder / "InstallFrontRollerManual.pdf");
    ASSERT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
    const std::size_t startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
    EXPECT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

}  // namespace
