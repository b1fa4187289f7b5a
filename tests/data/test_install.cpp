// The install rules of the data folder, run into a temporary prefix: the folders the programs write into
// exist, the language files, the manual and the spot colour tool's pictures are there byte for byte, and no
// settings file or mark is installed.
#include "tests/support/TempFolder.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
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
    const std::string command = std::string("'") + TOLVAR_CMAKE_COMMAND + "' -DCMAKE_INSTALL_PREFIX=" + Quoted(prefix) +
                                " -P " + Quoted(script) + " > " + Quoted(temp / "install.log") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadBytes(temp / "install.log");

    const fs::path dataFolder = prefix / "TolvarPR880XT";
    for (const fs::path& folder :
         {prefix / "UserData", dataFolder / "UserData", dataFolder / "UserData/MediaType",
          dataFolder / "TestPattern/Varnish/Mark", dataFolder / "TestPattern/Varnish/Preview"}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    // Settings are created by the programs with their defaults, and marks by the mark maker: none is shipped.
    for (const fs::path& folder :
         {prefix / "UserData", dataFolder / "UserData", dataFolder / "TestPattern/Varnish/Mark"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
    // Under TestPattern only the spot colour tool's pictures: the preview shown when no mark is chosen and the
    // two braille signs, grey pictures the tool reads as they are.
    const struct {
        const char* path;
        QSize size;
    } pictures[] = {{"TestPattern/Varnish/Preview/Default.jpg", {160, 192}},
                    {"TestPattern/Varnish/Preview/Braille/BrailleFlat.jpg", {240, 160}},
                    {"TestPattern/Varnish/Preview/Braille/BrailleArc.jpg", {240, 160}}};
    std::set<fs::path> shipped;
    for (const auto& entry : fs::recursive_directory_iterator(dataFolder / "TestPattern"))
        if (entry.is_regular_file())
            shipped.insert(fs::relative(entry.path(), dataFolder));
    std::set<fs::path> expected;
    for (const auto& picture : pictures) {
        expected.insert(picture.path);
        const fs::path installed = dataFolder / picture.path;
        EXPECT_EQ(testsupport::ReadBytes(installed),
                  testsupport::ReadBytes(fs::path(TOLVAR_DATA_SOURCE_DIR) / picture.path));
        QImageReader reader(QString::fromStdString(installed.string()));
        EXPECT_EQ(reader.format(), "jpeg") << installed;
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), picture.size) << installed;
        EXPECT_TRUE(image.isGrayscale()) << installed;
    }
    EXPECT_EQ(shipped, expected);

    for (const char* name : {"LangENU.ini", "LangGER.ini", "LangCHT.ini"}) {
        const fs::path installed = dataFolder / "Language" / name;
        ASSERT_TRUE(fs::exists(installed)) << installed;
        EXPECT_EQ(testsupport::ReadBytes(installed),
                  testsupport::ReadBytes(fs::path(TOLVAR_DATA_SOURCE_DIR) / "Language" / name));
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
