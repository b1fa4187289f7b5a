// The one helper every page reads and writes settings values through.
#include "common/SettingValue.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <vector>

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// UTF-16LE with BOM, as the settings files are.
std::string Utf16File(const std::string& ascii)
{
    // Each byte becomes one UTF-16 unit, which is right only for ASCII text.
    return testsupport::Utf16File(std::u16string(ascii.begin(), ascii.end()));
}

class SettingValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each key tests one case: text, an empty value, trailing junk, a leading space, a unit
        // suffix, a decimal comma, no digits at all, and a value longer than the read buffer.
        WriteBytes(dir / "MachineInfo.ini",
                   Utf16File("[M]\r\nText=hello\r\nEmpty=\r\nInt=12abc\r\nNeg= -3\r\nReal=2.5mm\r\nComma=3,75\r\n"
                             "Junk=abc\r\nLong=" +
                             std::string(200, 'x') + "\r\n"));
    }
    QString File() const { return QString::fromStdString((dir / "MachineInfo.ini").string()); }
    // Comparing the raw bytes shows whether a read wrote anything back to the file.
    std::string Bytes() const { return ReadBytes(dir / "MachineInfo.ini"); }
    TempFolder dir;
};

TEST_F(SettingValueTest, PresentValuesAreReadAndNothingIsWritten)
{
    const std::string before = Bytes();
    EXPECT_EQ(ReadSettingText(File(), "M", "Text", "d"), "hello");
    // The 200 x's are read through a 128-character buffer, which keeps room for the zero and so
    // returns 127.
    EXPECT_EQ(ReadSettingText(File(), "M", "Long", "d"), QString(127, 'x')) << "read through 128 characters";
    EXPECT_EQ(ReadSettingInt(File(), "M", "Int", 5), 12);
    EXPECT_EQ(ReadSettingInt(File(), "M", "Neg", 5), -3);
    // A present value without digits parses to 0 and does not fall back to the default 5.
    EXPECT_EQ(ReadSettingInt(File(), "M", "Junk", 5), 0);
    EXPECT_DOUBLE_EQ(ReadSettingReal(File(), "M", "Real", 1.0, 2), 2.5);
    // The comma ends the number, so "3,75" reads as 3.0.
    EXPECT_DOUBLE_EQ(ReadSettingReal(File(), "M", "Comma", 1.0, 2), 3.0) << "the C locale's point only";
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SettingValueTest, MissingOrEmptyValuesGetTheirDefaultWrittenBack)
{
    struct Row {
        const char* key;
        std::function<void()> read;
        const char* written;
    };
    const std::vector<Row> rows = {
        {"Empty", [&] { EXPECT_EQ(ReadSettingText(File(), "M", "Empty", "def"), "def"); }, "Empty=def"},
        {"NewText", [&] { EXPECT_EQ(ReadSettingText(File(), "M", "NewText", "a b"), "a b"); }, "NewText=a b"},
        {"NewInt", [&] { EXPECT_EQ(ReadSettingInt(File(), "M", "NewInt", -42), -42); }, "NewInt=-42"},
        {"NewReal0", [&] { EXPECT_DOUBLE_EQ(ReadSettingReal(File(), "M", "NewReal0", 2.5, 0), 2.5); }, "NewReal0=2"},
        {"NewReal3", [&] { EXPECT_DOUBLE_EQ(ReadSettingReal(File(), "M", "NewReal3", 0.1234, 3), 0.1234); },
         "NewReal3=0.123"},
        {"NewReal7", [&] { EXPECT_DOUBLE_EQ(ReadSettingReal(File(), "M", "NewReal7", -1.5, 7), -1.5); },
         "NewReal7=-1.5000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        row.read();
        // substr(2) drops the BOM, so the encoded line can be found among the file's bytes.
        EXPECT_NE(Bytes().find(Utf16File(std::string(row.written) + "\r\n").substr(2)), std::string::npos);
    }
    // The default written back earlier now fills the empty key, so the new default "other" is
    // ignored.
    EXPECT_EQ(ReadSettingText(File(), "M", "Empty", "other"), "def") << "written back, so read the next time";
}

TEST_F(SettingValueTest, RawReadsWriteNothingAndWritesUseTheCLocale)
{
    const std::string before = Bytes();
    EXPECT_EQ(ReadSettingRaw(File(), "M", "Missing", "d"), "d");
    // A raw read returns an empty value as it stands instead of the default.
    EXPECT_EQ(ReadSettingRaw(File(), "M", "Empty", "d"), "");
    // A size of 3 leaves room for 2 characters and the zero.
    EXPECT_EQ(ReadSettingRaw(File(), "M", "Text", "d", 3), "he");
    EXPECT_EQ(Bytes(), before);

    EXPECT_TRUE(WriteSettingInt(File(), "M", "Int", 7));
    EXPECT_TRUE(WriteSettingReal(File(), "M", "Real", 1.0 / 3.0, 5));
    EXPECT_TRUE(WriteSettingText(File(), "M", "Text", "bye"));
    // A value that contains a line break is refused.
    EXPECT_FALSE(WriteSettingText(File(), "M", "Text", "two\nlines"));
    EXPECT_EQ(ReadSettingRaw(File(), "M", "Int", ""), "7");
    EXPECT_EQ(ReadSettingRaw(File(), "M", "Real", ""), "0.33333");
    EXPECT_EQ(ReadSettingRaw(File(), "M", "Text", ""), "bye");
}

TEST(SettingValueParse, ParsesLikeTheCConversions)
{
    EXPECT_EQ(ParseIntC(" 12abc"), 12);
    // Hex is not recognised, so parsing stops at the 'x' after "-0", which gives 0.
    EXPECT_EQ(ParseIntC("-0x1F"), 0);
    // An overflowing number is clamped to the largest int.
    EXPECT_EQ(ParseIntC("99999999999"), 2147483647);
    EXPECT_EQ(ParseIntC(QString()), 0);
    EXPECT_DOUBLE_EQ(ParseRealC("  -12.5e-1x"), -1.25);
    EXPECT_DOUBLE_EQ(ParseRealC("1,5"), 1.0);
    // "nan" parses to 0.0 rather than to NaN.
    EXPECT_DOUBLE_EQ(ParseRealC("nan"), 0.0);
}

}  // namespace
