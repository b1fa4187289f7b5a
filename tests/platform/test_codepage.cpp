// The ANSI code page, which tests can point elsewhere, and the conversions through it.
#include "platform/codepage.h"
#include "platform/codepage_text.h"

#include <gtest/gtest.h>

namespace cp = platform::codepage;

TEST(Codepage, OverrideAndRestore)
{
    // Kept so that the empty override at the end can be checked to bring back the system's own
    // page.
    const std::string own = cp::AnsiCodePage();
    EXPECT_FALSE(own.empty());
    cp::SetAnsiCodePageForTests("CP1252");
    EXPECT_EQ(cp::AnsiCodePage(), "CP1252");
    EXPECT_FALSE(cp::AnsiIsUtf8());
    // A lower-case name without the hyphen is still taken as UTF-8.
    cp::SetAnsiCodePageForTests("utf8");
    EXPECT_TRUE(cp::AnsiIsUtf8());
    cp::SetAnsiCodePageForTests("");
    EXPECT_EQ(cp::AnsiCodePage(), own);
}

TEST(Codepage, ConverterReplacesWhatTheCodePageLacks)
{
    cp::Converter latin("ISO-8859-1");
    ASSERT_TRUE(latin.Known());
    std::string bytes;
    // Encode returns false when any character is missing from the page: é maps to byte 0xE9, but €
    // has no ISO-8859-1 byte and becomes the '#' given.
    EXPECT_FALSE(latin.Encode(u"a\u00E9\u20AC", bytes, '#'));
    EXPECT_EQ(bytes, "a\xE9#");
    std::u16string text;
    EXPECT_TRUE(latin.Decode("a\xE9", text));
    EXPECT_EQ(text, u"a\u00E9");

    cp::Converter utf8("UTF-8");
    text.clear();
    // The lead byte 0xC3 with no continuation byte decodes to U+FFFD and makes Decode return
    // false.
    EXPECT_FALSE(utf8.Decode("ok\xC3", text)) << "a cut sequence";
    EXPECT_EQ(text, u"ok\uFFFD");
    EXPECT_TRUE(cp::EqualsNoCase(u"\u00C4rger", u"\u00E4RGER"));
    // A trailing space is not ignored by the case-blind comparison.
    EXPECT_FALSE(cp::EqualsNoCase(u"Key", u"Key "));
}
