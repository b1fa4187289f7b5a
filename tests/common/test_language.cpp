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
        // Language files are looked up under programFolder/TolvarPR880XT/Language, so that folder
        // is built inside the temporary folder before any file is written into it.
        std::filesystem::create_directories(dir / "TolvarPR880XT" / "Language");
        // IDS_LONG holds 300 characters so that it overruns the 256-character buffer that
        // GetLanguageText reads into.
        Write("LangENU.ini",
              u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=Read parameters\r\nIDS_LONG=" + std::u16string(300, u'a') + u"\r\n");
        Write("LangGER.ini", u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=Parameter lesen\r\n");
        Write("LangCHT.ini", u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=\u8b80\u53d6\u53c3\u6578\r\n");
        // programFolder points at the temporary root, so every lookup in these tests reads only
        // the three files written here.
        context.programFolder = QString::fromStdString(dir.path().string());
    }
    // Write replaces any earlier file of the same name, which lets a test change a file between
    // two reads.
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
    // Index 0 reads LangENU, 1 reads LangGER and 2 reads LangCHT, while the out-of-range indexes 7
    // and -1 both fall back to the English file.
    for (const Row& row : std::vector<Row>{{0, "Read parameters"},
                                           {1, "Parameter lesen"},
                                           {2, QString::fromUtf16(u"\u8b80\u53d6\u53c3\u6578")},
                                           {7, "Read parameters"},
                                           {-1, "Read parameters"}}) {
        SCOPED_TRACE(row.index);
        context.languageIndex = row.index;
        // The key carries a trailing space and still finds IDS_READ_PARAMETERS, as this test
        // expects.
        EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS "), row.expected);
        // The returned text is also left in context.text, the buffer that the context shares.
        EXPECT_EQ(context.text, row.expected);
    }
}

TEST_F(LanguageTest, LongTextsAreCutAndMissingOnesAreEmpty)
{
    // The 300 characters come back as 255, because the 256-character buffer keeps its last place
    // for the terminating zero.
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_LONG"), QString(255, 'a'));
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_MISSING"), "");
    // The missing key leaves the buffer empty rather than still holding the 255 characters of the
    // read before it.
    EXPECT_EQ(context.text, "") << "the buffer is cleared by every read";
    // Pointing programFolder elsewhere leaves no language file to read, so the lookup gives an
    // empty text.
    context.programFolder += "/elsewhere";
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS"), "");
}

TEST_F(LanguageTest, EveryCallReadsTheFileAgain)
{
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS"), "Read parameters");
    Write("LangENU.ini", u"[KOVA_UI]\r\nIDS_READ_PARAMETERS=Changed\r\n");
    // The rewritten file is read straight away because nothing from the first call is kept.
    EXPECT_EQ(GetLanguageText(context, "KOVA_UI", "IDS_READ_PARAMETERS"), "Changed");
}

// The texts read in one pass give what a read of each key gives, whatever the file holds around them.
TEST_F(LanguageTest, TextsReadInOnePassAreTheTextsReadOneByOne)
{
    // The file mixes a key before any section, a second section, a padded lower-case section name,
    // a duplicate key in another case, a comment, padding, quotes, an empty value, a line without
    // '=', a non-ASCII key, a bare \r line end, a long value and a repeated section name.
    Write("LangENU.ini", u"IDS_BEFORE=no section yet\r\n"
                         u"[OTHER]\r\nIDS_SAVE=other section\r\n"
                         u"[ kova_ui ]\r\n"
                         u"IDS_SAVE=Save\r\n"
                         u"ids_save=second of a name\r\n"
                         u"; IDS_COMMENT=a comment\r\n"
                         u"  IDS_INDENTED  =  Indented  \r\n"
                         u"IDS_QUOTED=\"Quoted \"\r\n"
                         u"IDS_EMPTY=\r\n"
                         u"no key here\r\n"
                         u"IDS_\u00c4NDERN=\u00e4ndern\r"
                         u"IDS_LONG=" +
                             std::u16string(300, u'b') +
                             u"\n"
                             u"[KOVA_UI]\r\nIDS_LATER=a second section of the name\r\n");
    // LanguageTexts reads the KOVA_UI section once on construction, and Text then looks keys up in
    // what was read.
    const LanguageTexts texts(context, "KOVA_UI");
    for (const char16_t* key : {u"IDS_SAVE", u"Ids_Save", u"IDS_INDENTED", u"IDS_QUOTED", u"IDS_EMPTY", u"IDS_LONG",
                                u"IDS_\u00e4NDERN", u" IDS_SAVE\t", u"IDS_BEFORE", u"IDS_COMMENT", u"; IDS_COMMENT",
                                u"IDS_LATER", u"no key here", u"IDS_MISSING"}) {
        const QString k = QString::fromUtf16(key);
        SCOPED_TRACE(k.toStdString());
        EXPECT_EQ(texts.Text(k), GetLanguageText(context, "KOVA_UI", k));
    }
    // Key lookup ignores case, and of the two spellings of IDS_SAVE the first one in the file
    // wins.
    EXPECT_EQ(texts.Text("ids_save"), "Save");
    // The quotes are removed, and the space inside them is kept.
    EXPECT_EQ(texts.Text("IDS_QUOTED"), "Quoted ");
    EXPECT_EQ(texts.Text("IDS_LONG"), QString(255, 'b'));
    EXPECT_EQ(texts.Text(QString::fromUtf16(u"IDS_\u00e4ndern")), QString::fromUtf16(u"\u00e4ndern"));
    // IDS_LATER sits in a second [KOVA_UI] section, so only the first section of that name is
    // read.
    EXPECT_EQ(texts.Text("IDS_LATER"), "");

    context.programFolder += "/elsewhere";
    EXPECT_EQ(LanguageTexts(context, "KOVA_UI").Text("IDS_SAVE"), "");
}

}  // namespace
