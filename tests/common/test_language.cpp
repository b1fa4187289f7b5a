// Language texts: the file the index chooses, the 256-character buffer, nothing cached.
#include "common/LanguageContext.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using testsupport::Utf16File;
using testsupport::WriteBytes;

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "TolvarPR880XT" / "Language");
        Write("LangENU.ini", u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=Read parameters\r\nIDS_LONG=" + std::u16string(300, u'a') + u"\r\n");
        Write("LangGER.ini", u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=Parameter lesen\r\n");
        Write("LangCHT.ini", u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=\u8b80\u53d6\u53c3\u6578\r\n");
        context.programFolder = QString::fromStdString(dir.path().string());
    }
    void Write(const char* name, const std::u16string& text)
    {
        WriteBytes(dir / "TolvarPR880XT" / "Language" / name, Utf16File(text));
    }
    TempFolder dir;
    LanguageContext context;
};

TEST_F(LanguageTest, IndexChoosesTheFileAndAnyOtherReadsEnglish)
{
    struct Row {
        int index;
        QString expected;
    };
    for (const Row& row : std::vector<Row>{{0, "Read parameters"}, {1, "Parameter lesen"},
                                           {2, QString::fromUtf16(u"\u8b80\u53d6\u53c3\u6578")},
                                           {7, "Read parameters"}, {-1, "Read parameters"}}) {
        SCOPED_TRACE(row.index);
        context.languageIndex = row.index;
        EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS "), row.expected);
        EXPECT_EQ(context.text, row.expected);
    }
}

TEST_F(LanguageTest, LongTextsAreCutAndMissingOnesAreEmpty)
{
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_LONG"), QString(255, 'a'));
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_MISSING"), "");
    EXPECT_EQ(context.text, "") << "the buffer is cleared by every read";
    context.programFolder += "/elsewhere";
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS"), "");
}

TEST_F(LanguageTest, EveryCallReadsTheFileAgain)
{
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS"), "Read parameters");
    Write("LangENU.ini", u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=Changed\r\n");
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS"), "Changed");
}

}  // namespace
