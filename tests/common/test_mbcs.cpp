// Wide/ANSI conversion: "#" for what the code page lacks, and never a byte past the capacity.
#include "common/CMbcsUnicode.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each test starts with CP1252 as the ANSI code page, and TearDown resets it by passing an empty
// name.
class MbcsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::codepage::SetAnsiCodePageForTests("CP1252"); }
    void TearDown() override { platform::codepage::SetAnsiCodePageForTests(""); }
    CMbcsUnicode conv;
};

TEST_F(MbcsTest, UnicodeToMbcsMapsTheCodePageAndHashesTheRest)
{
    struct Row {
        std::u16string text;
        std::string ansi;
    };
    // In CP1252 the euro sign maps to 0x80, while the Greek and CJK characters have no byte and
    // become '#'.
    const std::vector<Row> rows = {
        {u"Mark_01", "Mark_01"},
        {u"Gr\u00FC\u00DFe \u20AC", "Gr\xFC\xDF"
                                    "e \x80"},
        {u"\u03A9mega \u8B80", "#mega #"},
        {u"e\u0301t\u00E9", "\xE9t\xE9"},  // a base letter and its combining mark become one character
        {u"\U0001F600", "#"},              // a surrogate pair is one character
        {u"x\xD800y", "x#y"},              // an unpaired surrogate has no equivalent
        {u"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ansi);
        char buf[32];
        // Filling the buffer with 'Z' first shows that the terminating zero really is written.
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(conv.UnicodeToMbcs(buf, sizeof buf, row.text.c_str()), static_cast<int>(row.ansi.size()));
        EXPECT_EQ(std::string(buf), row.ansi);
        // The length counts the terminating zero, so "Mark_01" gives 8 while the conversion
        // returns 7.
        EXPECT_EQ(conv.UnicodeToMbcsLength(row.text.c_str()), static_cast<int>(row.ansi.size()) + 1);
    }
}

TEST_F(MbcsTest, MbcsToUnicodeReadsTheCodePage)
{
    char16_t buf[16];
    EXPECT_EQ(conv.MbcsToUnicode(buf, 16,
                                 "Gr\xFC\xDF"
                                 "e \x80"),
              7);
    EXPECT_EQ(std::u16string(buf), u"Gr\u00FC\u00DFe \u20AC");
    // After switching to UTF-8, each two-byte sequence decodes to one character, so 7 bytes give
    // 5.
    platform::codepage::SetAnsiCodePageForTests("UTF-8");
    EXPECT_EQ(conv.MbcsToUnicode(buf, 16,
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e"),
              5);
    EXPECT_EQ(std::u16string(buf), u"Gr\u00FC\u00DFe");
}

TEST_F(MbcsTest, Utf8CodePageHasNoHashes)
{
    platform::codepage::SetAnsiCodePageForTests("UTF-8");
    char buf[16];
    EXPECT_EQ(conv.UnicodeToMbcs(buf, sizeof buf, u"\u03A9e\u0301"), 5);
    EXPECT_EQ(std::string(buf), "\xCE\xA9"
                                "e\xCC\x81")
        << "no composition and no replacement with UTF-8";
    EXPECT_EQ(conv.UnicodeToMbcsLength(u"\u03A9"), 3);
}

TEST_F(MbcsTest, TooSmallOrMissingGivesZeroAndNothingPastTheCapacity)
{
    // The capacity holds the text and its zero exactly; one less gives 0 and an empty, terminated text.
    char bytes[8];
    std::memset(bytes, 'Z', sizeof bytes);
    EXPECT_EQ(conv.UnicodeToMbcs(bytes, 6, u"\u00E4bcde"), 5);
    EXPECT_EQ(std::string(bytes, 8), std::string("\xE4"
                                                 "bcde\0ZZ",
                                                 8));
    std::memset(bytes, 'Z', sizeof bytes);
    // When the text does not fit, all 5 places within the capacity are zeroed and the bytes after
    // them stay untouched.
    EXPECT_EQ(conv.UnicodeToMbcs(bytes, 5, u"\u00E4bcde"), 0);
    EXPECT_EQ(std::string(bytes, 8), std::string("\0\0\0\0\0ZZZ", 8));

    char16_t wide[8];
    std::fill(std::begin(wide), std::end(wide), u'Z');
    EXPECT_EQ(conv.MbcsToUnicode(wide, 6, "abcde"), 5);
    EXPECT_EQ(std::u16string(wide, 8), std::u16string(u"abcde\0ZZ", 8));
    std::fill(std::begin(wide), std::end(wide), u'Z');
    EXPECT_EQ(conv.MbcsToUnicode(wide, 5, "abcde"), 0);
    EXPECT_EQ(std::u16string(wide, 8), std::u16string(u"\0\0\0\0\0ZZZ", 8));

    EXPECT_EQ(conv.UnicodeToMbcs(bytes, 0, u"a"), 0);
    EXPECT_EQ(conv.UnicodeToMbcs(nullptr, 8, u"a"), 0);
    // A null source still writes a terminating zero into the buffer, as the check that follows
    // shows.
    EXPECT_EQ(conv.UnicodeToMbcs(bytes, 8, nullptr), 0);
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(conv.MbcsToUnicode(wide, 0, "a"), 0);
    EXPECT_EQ(conv.MbcsToUnicode(nullptr, 8, "a"), 0);
    EXPECT_EQ(conv.MbcsToUnicode(wide, 8, nullptr), 0);
    EXPECT_EQ(conv.UnicodeToMbcsLength(nullptr), 0);

    // A code page that cannot be found makes both directions return 0.
    platform::codepage::SetAnsiCodePageForTests("NO-SUCH-CODEPAGE");
    EXPECT_EQ(conv.UnicodeToMbcs(bytes, 8, u"a"), 0);
    EXPECT_EQ(conv.MbcsToUnicode(wide, 8, "a"), 0);
}

}  // namespace
