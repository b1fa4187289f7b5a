// The language files as the panel reads them: every key a page asks for is in all three files, each text
// comes back through the settings reader exactly as written, and the translations keep the English
// texts' format specifiers.
#include "platform/codepage_text.h"
#include "platform/profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every key the panel's pages and main dialog ask for.
const std::vector<std::u16string> kPanelKeys = {
    u"IDS_ADD_FIRMWARE",
    u"IDS_ADD_TEST_PATTERN",
    u"IDS_BACKUP_PARAMETERS",
    u"IDS_BIDIRECTION_OFFSET",
    u"IDS_BOOT_TO_FIRMWARE",
    u"IDS_BOOT_TO_LOADER",
    u"IDS_BTN_RESET_TO_ZERO",
    u"IDS_BTN_SET_KPA",
    u"IDS_CALCULATE_SCALE",
    u"IDS_CC",
    u"IDS_CHANNEL",
    u"IDS_CHECK_ENG_VERSION",
    u"IDS_COLOR_OFFSET",
    u"IDS_COLOR_TO_PRINT",
    u"IDS_DATA_BRIDGE_FW_UPDATE",
    u"IDS_DELAY_CURING",
    u"IDS_ENABLE_JOB_REPEAT",
    u"IDS_ENABLE_JOB_REPEAT_ROLL_MEDIA",
    u"IDS_ENABLE_PHGAP_CPE_COLOROFFSET",
    u"IDS_ENABLE_STATIC_BAR",
    u"IDS_FRONT_ROLLER_WARNING",
    u"IDS_HIGH_DENSITY",
    u"IDS_IMAGE_LENGTH",
    u"IDS_IMAGE_SIZE",
    u"IDS_IMAHG_DPI",
    u"IDS_IMAHG_POSITION",
    u"IDS_INSTALL_FRONT_ROLLER_MANUAL",
    u"IDS_JOB_INK_USE",
    u"IDS_MACHINE_NOT_READY",
    u"IDS_MACHINE_PARAMETERS",
    u"IDS_NEGTIVE_PRESSURE",
    u"IDS_NONE",
    u"IDS_NORMAL_CURING",
    u"IDS_OVERLAY",
    u"IDS_OVER_PRINT",
    u"IDS_PATTERN",
    u"IDS_PH_CALIBRATION",
    u"IDS_PH_PARAMETERS",
    u"IDS_PORT_TCP",
    u"IDS_PORT_USB",
    u"IDS_PRICE",
    u"IDS_PRINT_BIDIRECTIONAL",
    u"IDS_PRINT_DIRECTION",
    u"IDS_PRINT_LEFT",
    u"IDS_PRINT_OUT_LENGTH",
    u"IDS_PRINT_RIGHT",
    u"IDS_PRINT_SETTING",
    u"IDS_PRINT_SPEED_LEVEL",
    u"IDS_PRINT_TIME",
    u"IDS_PRODUCTION",
    u"IDS_QUALITY",
    u"IDS_READ",
    u"IDS_READ_PARAMETERS",
    u"IDS_READ_PARA_FROM_M",
    u"IDS_REPEAT_DISTANCE",
    u"IDS_REPEAT_DISTANCE_MAX",
    u"IDS_REPEAT_TIMES",
    u"IDS_ROLL_SCALE_SETTING",
    u"IDS_ROTARY_SCALE_SETTING",
    u"IDS_ROTARY_TYPE0",
    u"IDS_ROTARY_TYPE1",
    u"IDS_SAVE",
    u"IDS_SAVE_PARAMETERS",
    u"IDS_SCALE_VALUE",
    u"IDS_SPOT_VARNISH",
    u"IDS_SPOT_WHITE",
    u"IDS_TESTPATTERN",
    u"IDS_UNDERNEATH",
    u"IDS_UPDATE",
    u"IDS_UPDATE_LOADER",
    u"IDS_UV_LAMP_CURING_MODE",
    u"IDS_UV_POWER",
    u"IDS_WARM_KPA",
    u"IDS_WRITE",
    u"IDS_WRITE_PARAMETERS",
    u"IDS_WRITE_PARA_TO_M",
};

// Keys that the pages ask for with a blank at the end; the reader trims key names, so the file's
// key without the blank must answer.
const std::vector<std::u16string> kKeysAskedWithBlank = {
    u"IDS_READ_PARAMETERS ",
    u"IDS_CHECK_ENG_VERSION ",
    u"IDS_READ_PARA_FROM_M ",
    u"IDS_WRITE_PARA_TO_M ",
};

// Every key is looked up in this one section, and IsUtf16LeWithBomCrLfAndTheOneSection demands
// that each file holds exactly this section and no other.
constexpr char16_t kSection[] = u"KOVA_UI";
constexpr std::size_t kTextBuffer = 256;  // the panel reads a text through 256 characters

// Used only to turn keys and texts into readable failure messages and scoped traces.
std::string Utf8(std::u16string_view text) { return platform::codepage::Utf16ToUtf8(text); }

fs::path LanguageFolder() { return fs::path(TOLVAR_DATA_SOURCE_DIR) / "Language"; }

// A language file as its bytes lie on disk, read without the settings layer, with every deviation from
// the form the programs expect listed in `problems`.
struct RawFile {
    std::vector<std::u16string> sections;
    std::map<std::u16string, std::u16string> texts;
    std::vector<std::string> problems;
};

RawFile ReadRaw(const fs::path& file)
{
    RawFile raw;
    const std::string bytes = testsupport::ReadBytes(file);
    // Without the mark nothing else is parsed, so sections and texts stay empty and the section
    // check in the test fails as well.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') {
        raw.problems.push_back("no UTF-16LE byte-order mark");
        return raw;
    }
    if (bytes.size() % 2 != 0)
        raw.problems.push_back("odd number of bytes");
    std::u16string text;
    // Decoding starts after the two mark bytes; with an odd count the final single byte is left
    // out, since i + 1 must still be in range.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (text.size() < 2 || text.substr(text.size() - 2) != u"\r\n")
        raw.problems.push_back("last line does not end in CR LF");

    std::size_t number = 0;
    // Lines split on CR LF; when the text ends in CR LF the last find lands at size - 2, start
    // becomes size and no empty line follows; a text without a final CR LF makes end = size and
    // start steps past it, ending the loop.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string line = text.substr(start, end - start);
        start = end + 2;
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        // A CR or LF left in a line was not part of a CR LF pair.
        if (line.find_first_of(u"\r\n") != std::u16string::npos)
            raw.problems.push_back(where + "a CR or LF without its partner");
        if (line.empty() || line[0] == u';')
            continue;
        if (line[0] == u'[') {
            if (line.back() != u']')
                raw.problems.push_back(where + "section header without ']'");
            // The name is taken between the first and last character, so "[KOVA_UI]" gives
            // "KOVA_UI"; a header without ']' is still recorded, losing its last character.
            raw.sections.push_back(line.substr(1, line.size() - 2));
            continue;
        }
        // The key is everything before the first '=' and the text everything after it, with no
        // trimming, so "IDS_SAVE = Save" yields the key "IDS_SAVE " and would not match
        // kPanelKeys.
        const std::size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) {
            raw.problems.push_back(where + "neither key, section nor comment");
            continue;
        }
        if (raw.sections.empty())
            raw.problems.push_back(where + "key before the first section");
        const std::u16string key = line.substr(0, eq);
        // emplace keeps the first text of a repeated key and reports the repeat.
        if (!raw.texts.emplace(key, line.substr(eq + 1)).second)
            raw.problems.push_back(where + Utf8(key) + " stands twice");
    }
    return raw;
}

// The printf conversions of a text, in order ("%%" included, as it must stay too).
std::vector<std::u16string> Specifiers(std::u16string_view text)
{
    std::vector<std::u16string> found;
    // After each '%' the scan skips flags, width, precision and length modifiers, then takes the
    // next character as the conversion: for "%08X" the flag loop eats '0', the width loop '8', and
    // "%08X" is kept; for "%%" the conversion is the second '%'. A '%' whose conversion would lie
    // past the end adds nothing.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        std::size_t j = i + 1;
        while (j < text.size() && std::u16string_view(u"-+ #0").find(text[j]) != std::u16string_view::npos)
            ++j;
        while (j < text.size() && (text[j] == u'*' || (text[j] >= u'0' && text[j] <= u'9')))
            ++j;
        if (j < text.size() && text[j] == u'.') {
            ++j;
            while (j < text.size() && (text[j] == u'*' || (text[j] >= u'0' && text[j] <= u'9')))
                ++j;
        }
        while (j < text.size() && std::u16string_view(u"hlLqjzt").find(text[j]) != std::u16string_view::npos)
            ++j;
        if (j < text.size())
            found.emplace_back(text.substr(i, j - i + 1));
        // Moving i to the conversion character keeps the second '%' of "%%" from being read as the
        // start of another specifier.
        i = j;
    }
    return found;
}

class LanguageFile : public ::testing::TestWithParam<const char*> {
protected:
    // The test parameter is the bare file name, looked up in the source tree's Language folder,
    // not the installed copy.
    fs::path File() const { return LanguageFolder() / GetParam(); }
};

TEST_P(LanguageFile, IsUtf16LeWithBomCrLfAndTheOneSection)
{
    ASSERT_TRUE(fs::exists(File())) << File();
    const RawFile raw = ReadRaw(File());
    // Each problem is its own non-fatal failure, so one run lists every deviation of a file.
    for (const std::string& problem : raw.problems)
        ADD_FAILURE() << GetParam() << ": " << problem;
    EXPECT_EQ(raw.sections, std::vector<std::u16string>{kSection});
}

TEST_P(LanguageFile, GivesEveryPanelKeyBackAsWritten)
{
    const RawFile raw = ReadRaw(File());
    for (const std::u16string& key : kPanelKeys) {
        SCOPED_TRACE(Utf8(key));
        const auto it = raw.texts.find(key);
        if (it == raw.texts.end()) {
            ADD_FAILURE() << GetParam() << " lacks the key";
            continue;
        }
        EXPECT_FALSE(it->second.empty());
        // A text must stay below the buffer size, so at most 255 characters fit.
        EXPECT_LT(it->second.size(), kTextBuffer) << "longer than the panel reads";
        // Blanks at either end or a pair of quotes would be taken off by the reader.
        const std::u16string read = platform::profile::GetString(File(), kSection, key, u"", kTextBuffer);
        EXPECT_EQ(read, it->second) << "read \"" << Utf8(read) << "\", written \"" << Utf8(it->second) << "\"";
    }
    for (const std::u16string& asked : kKeysAskedWithBlank) {
        SCOPED_TRACE(Utf8(asked));
        // The file's key is the asked key with its one trailing blank dropped; the ASSERT stops
        // the test at the first such key the file lacks.
        const auto it = raw.texts.find(asked.substr(0, asked.size() - 1));
        ASSERT_TRUE(it != raw.texts.end());
        // The reader must trim the blank from the asked key and answer with the same text the raw
        // read found.
        EXPECT_EQ(platform::profile::GetString(File(), kSection, asked, u"", kTextBuffer), it->second);
    }
}

// The name generator cuts "LangENU.ini" at offsets 4 to 6, so the instances are named ENU, GER and
// CHT.
INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageFile, ::testing::Values("LangENU.ini", "LangGER.ini", "LangCHT.ini"),
                         [](const auto& info) { return std::string(info.param).substr(4, 3); });

TEST(LanguageFiles, TranslationsHaveTheEnglishKeysAndFormatSpecifiers)
{
    const RawFile english = ReadRaw(LanguageFolder() / "LangENU.ini");
    std::set<std::u16string> englishKeys;
    for (const auto& [key, text] : english.texts)
        englishKeys.insert(key);
    // Comparing sets fails both for a panel key the English file lacks and for an English key no
    // page asks for.
    EXPECT_EQ(englishKeys, std::set<std::u16string>(kPanelKeys.begin(), kPanelKeys.end()))
        << "the English file holds other keys than the panel asks for";

    for (const char* name : {"LangGER.ini", "LangCHT.ini"}) {
        const RawFile translated = ReadRaw(LanguageFolder() / name);
        // The English file is the reference: each of its keys must be in the translation with the
        // same specifiers in the same order, since the vectors are compared element by element.
        for (const auto& [key, text] : english.texts) {
            SCOPED_TRACE(std::string(name) + " " + Utf8(key));
            const auto it = translated.texts.find(key);
            if (it == translated.texts.end()) {
                ADD_FAILURE() << "key missing";
                continue;
            }
            EXPECT_EQ(Specifiers(it->second), Specifiers(text)) << Utf8(it->second) << " / " << Utf8(text);
        }
        // The reverse check flags keys that only the translation holds.
        for (const auto& [key, text] : translated.texts)
            EXPECT_TRUE(english.texts.count(key)) << name << " has " << Utf8(key) << ", English does not";
    }
}

TEST(LanguageFiles, SpecifierScannerSeesWhatPrintfSees)
{
    using V = std::vector<std::u16string>;
    EXPECT_EQ(Specifiers(u"Process = %d/%d, Copies = %d/%d "), (V{u"%d", u"%d", u"%d", u"%d"}));
    EXPECT_EQ(Specifiers(u"%s \n(%.1f ~ %.1f)"), (V{u"%s", u"%.1f", u"%.1f"}));
    // "%08X" shows flag and width, "%%" is kept as one specifier, and the length modifier in "%ls"
    // is taken along with its 's'.
    EXPECT_EQ(Specifiers(u"Engine01(0x%08X) 100%% %ls"), (V{u"%08X", u"%%", u"%ls"}));
    EXPECT_EQ(Specifiers(u"no conversions"), V{});
}

}  // namespace
