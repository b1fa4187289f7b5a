// The firmware update page: its controls, the status table, choosing an image, the name check, the upload
// against the simulator (states, texts, the bytes that arrive, the ends of its polling), the boot buttons
// and the hidden print-to-cut spins.
#include "panel/pages/CDlgPrintToCut.h"

#include "common/FooButton.h"
#include "engine/TolvarPR880XT.h"
#include "panel/pages/CDlgJob.h"
#include "platform/ui/UpDown.h"
#include "tests/support/PageFixture.h"

#include <QLineEdit>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Page = CDlgPrintToCut;
using pr880::MsgType;
using testsupport::CountOf;
using testsupport::Q;

const char* const kFirmwareName = "ZaduRodiruFW-abc_V1.02-03.bin";
const char* const kLoaderName = "ZaduRodiruLoader-abc_V1.00-01.bin";
const QString kFirmwareMessage =
    "File name incorrect!\n\rPlease check file name (ZaduRodiruFW-xxx_Vx.xx-xx.bin) again.";
const QString kLoaderMessage =
    "File name incorrect!\n\rPlease check file name (ZaduRodiruLoader-xxx_Vx.xx-xx.bin) again.";

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 random(seed);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

class PrintToCutTest : public testsupport::PageFixture<Page> {
protected:
    void PrepareFolder() override
    {
        images = sim->ProgramFolder() / "images";
        fs::create_directories(images);
    }

    void TearDown() override
    {
        platform::clock::SetTickSourceForTests(nullptr);
        PageFixture::TearDown();
    }

    fs::path WriteImage(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const fs::path path = images / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Chooses an image through Add Firmware or Add Test Pattern; the timer then hands the status word over.
    void ChooseImage(int addId, const fs::path& path)
    {
        ui::test::SetNextFileName(Q(path));
        Press(addId);
        Tick();
    }

    void Tick() { SetStatus(status.load()); }

    // Presses an Update or boot button and waits for its worker.
    void Upload(int id)
    {
        Run(id);
        Tick();
    }

    // The image uploads the printer received.
    std::vector<printer::RecordedRequest> Uploads()
    {
        std::vector<printer::RecordedRequest> out;
        for (auto& r : Record())
            if (r.type == MsgType::FwData)
                out.push_back(r);
        return out;
    }

    // The tick as the upload worker reads it: it moves on `tickPerSleptMs` for each millisecond the worker
    // sleeps, from just below the 32-bit wrap. The worker reads it once before its first poll and once after
    // each poll, and each reading notes the text of status line `line` (runs of one text noted once) and
    // calls `atReading` with the number of readings before it.
    void WatchPolls(int line, double tickPerSleptMs = 1.0, std::function<void(int)> atReading = {})
    {
        const std::uint64_t sleptAtStart = platform::clock::SleptForTests();
        platform::clock::SetTickSourceForTests([=, this] {
            const std::string text = page->GetDlgItemText(line).toStdString();
            if (seen.empty() || seen.back() != text)
                seen.push_back(text);
            if (atReading)
                atReading(readings);
            ++readings;
            const double slept = static_cast<double>(platform::clock::SleptForTests() - sleptAtStart);
            return 0xFFFFF000u + static_cast<std::uint32_t>(slept * tickPerSleptMs);
        });
    }

    // The engine's link to the simulator is closed once the last worker let go of it.
    bool LinkClosed()
    {
        return testsupport::SimulatorFixture::WaitFor([&] { return sim->Printer().ConnectionCount() == 0; });
    }

    std::string Enabled(const std::vector<int>& ids)
    {
        std::string got;
        for (int id : ids)
            got += page->IsItemEnabled(id) ? '1' : '0';
        return got;
    }

    fs::path images;
    std::vector<std::string> seen;
    int readings = 0;
};

// ---- the page as built

TEST_F(PrintToCutTest, TheTemplateHoldsEveryControlWithTheHiddenOnesHidden)
{
    const std::set<int> hidden = {1145, 1054, 1060, 1046, 1048, 1050, 1055, 1056,
                                  1021, 1061, 1063, 1062, 1064, 1022, 1077};
    for (int id : {1053, 1054, 1145, 1047, 1012, 1049, 1010, 1051, 1013, 1052, 1011, 1060,
                   1046, 1048, 1050, 1055, 1056, 1021, 1061, 1063, 1062, 1064, 1022, 1077}) {
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
        EXPECT_EQ(page->IsItemVisible(id), !hidden.count(id)) << id;
    }
    EXPECT_TRUE(page->Item<QLineEdit>(Page::IDC_FIRMWARE_NAME)->isReadOnly());
    EXPECT_TRUE(page->Item<QLineEdit>(Page::IDC_TEST_PATTERN_NAME)->isReadOnly());
    EXPECT_EQ(page->GetDlgItemText(Page::IDC_UPDATE_LOADER), English("IDS_UPDATE_LOADER"));
    auto german = std::make_unique<Page>();
    german->SetProgramFolder(Q(sim->ProgramFolder()), 1);
    german->CreateModeless();
    EXPECT_EQ(german->GetDlgItemText(Page::IDC_UPDATE_LOADER), "Bootloader aktualisieren");
    EXPECT_EQ(german->Item<FooButton>(Page::IDC_ADD_FIRMWARE)->toolTip(), "Firmware hinzufügen");
    EXPECT_EQ(german->GetDlgItemText(Page::IDC_ADD_FIRMWARE), "Add Firmware");
    german->DestroyWindow();
    EXPECT_EQ(page->IsDlgButtonChecked(Page::IDC_UPDATE_LOADER), 0);
    EXPECT_EQ(Text(Page::IDC_IMAGE_POSITION), "80");
    EXPECT_EQ(Text(Page::IDC_OFFSET_X), "0");
    for (int spin : {Page::IDC_SPIN_X, Page::IDC_SPIN_Y}) {
        EXPECT_EQ(page->Item<ui::UpDown>(spin)->Lower(), -200) << spin;
        EXPECT_EQ(page->Item<ui::UpDown>(spin)->Upper(), 200) << spin;
    }

    const std::pair<int, const char*> buttons[] = {
        {1053, "IDS_BOOT_TO_LOADER"}, {1054, "IDS_BOOT_TO_FIRMWARE"}, {1047, "IDS_ADD_FIRMWARE"},
        {1049, "IDS_UPDATE"},         {1051, "IDS_ADD_TEST_PATTERN"}, {1052, "IDS_UPDATE"},
        {1077, "IDS_SAVE"},
    };
    const std::pair<int, const char*> captions[] = {
        {1053, "Boot to Loader"},   {1054, "Boot to Firmware"}, {1047, "Add Firmware"}, {1049, "Update"},
        {1051, "Add Test Pattern"}, {1052, "Update"},           {1077, "Save"},
    };
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const auto* button = page->Item<FooButton>(buttons[i].first);
        ASSERT_NE(button, nullptr) << buttons[i].first;
        EXPECT_FALSE(English(buttons[i].second).isEmpty());
        EXPECT_EQ(button->toolTip(), English(buttons[i].second)) << buttons[i].first;
        EXPECT_EQ(button->text(), captions[i].second) << buttons[i].first;
        EXPECT_EQ(button->GetButtonKind(), FooButton::KindFlat) << buttons[i].first;
    }
}

// ---- the status table

TEST_F(PrintToCutTest, TheStatusWordSetsTheSixButtonsAndLeavesTheDashedOnes)
{
    // Add Firmware, Update (firmware), Boot to Firmware, Boot to Loader, Add Test Pattern, Update (test pattern).
    const std::vector<int> buttons = {1047, 1049, 1054, 1053, 1051, 1052};
    struct Case {
        std::vector<int> values;
        const char* states;
    };
    const Case cases[] = {
        {{19, 23, 46, 48, 50, 54, 56, 59, 60, 63, 66}, "101111"},
        {{57}, "11--11"},
        {{18, 22, 45, 47, 49, 55, 62, 64, 65}, "10--10"},
        {{58}, "-000-0"},
        {{0, 20, 51, 53, 61, 67}, "------"},
    };
    for (const Case& c : cases) {
        for (int value : c.values) {
            for (bool before : {true, false}) {
                for (int id : buttons)
                    page->EnableItem(id, before);
                page->OnPanelStatus(value);
                std::string expected = c.states;
                for (char& state : expected)
                    if (state == '-')
                        state = before ? '1' : '0';
                EXPECT_EQ(Enabled(buttons), expected) << value << (before ? " from enabled" : " from disabled");
            }
        }
    }
}

// ---- choosing an image

TEST_F(PrintToCutTest, AnAddedImageShowsItsNameAndSizeAndCancelSetsFileNone)
{
    const fs::path firmware = WriteImage(kFirmwareName, RandomBytes(1234, 1));
    ChooseImage(Page::IDC_ADD_FIRMWARE, firmware);
    EXPECT_EQ(ui::test::LastFileDialogFilter(), "Bin File (*.bin)|*.bin|Supports Files (*.*)|*.*||");
    EXPECT_EQ(ui::test::LastFileDialogFolder(), "");
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_NAME), kFirmwareName);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "File size:1234");
    EXPECT_EQ(status.load(), StatusFileLoaded);
    EXPECT_TRUE(page->IsItemEnabled(Page::IDC_UPDATE_FIRMWARE));
    EXPECT_EQ(page->FirmwarePath(), Q(firmware));

    // A test pattern leaves the firmware's name, and so its name check, as it was.
    SetStatus(StatusConnected);
    const fs::path pattern = WriteImage("pattern.bin", RandomBytes(77, 2));
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, pattern);
    EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_NAME), "pattern.bin");
    EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "File size:77");
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "File size:1234");
    EXPECT_EQ(page->FirmwareFileName(), kFirmwareName);
    EXPECT_EQ(page->TestPatternPath(), Q(pattern));
    EXPECT_EQ(status.load(), StatusFileLoaded);

    // Cancel clears the line and sets 56, which disables the firmware's Update again.
    ui::test::SetNextFileName({});
    Press(Page::IDC_ADD_FIRMWARE);
    Tick();
    EXPECT_EQ(status.load(), StatusFileNone);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "");
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_NAME), kFirmwareName);
    EXPECT_EQ(Enabled({1047, 1049, 1053, 1051, 1052}), "10111");
    EXPECT_TRUE(Record().empty());
}

// A file that cannot be uploaded is refused when it is chosen: at once, whatever it is, and the status word
// stays as it was.
TEST_F(PrintToCutTest, AnImageThatCannotBeUploadedIsRefusedWhenChosen)
{
    WriteImage("empty.bin", {});
    const fs::path large = WriteImage("large.bin", {});
    fs::resize_file(large, std::uintmax_t{TOLVAR_ENGINE_MAX_DATA} + 1);
    ASSERT_EQ(::mkfifo((images / "fifo.bin").c_str(), 0600), 0);
    fs::create_directory(images / "folder.bin");
    for (const char* name : {"missing.bin", "empty.bin", "large.bin", "fifo.bin", "folder.bin"}) {
        SCOPED_TRACE(name);
        ChooseImage(Page::IDC_ADD_FIRMWARE, images / name);
        EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Read binary file fail.");
        EXPECT_EQ(Text(Page::IDC_FIRMWARE_NAME), name);
        ChooseImage(Page::IDC_ADD_TEST_PATTERN, images / name);
        EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "Read test pattern binary file fail.");
        EXPECT_EQ(status.load(), StatusConnected);
    }
    // Exactly the engine's bound is taken.
    fs::resize_file(large, std::uintmax_t{TOLVAR_ENGINE_MAX_DATA});
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, large);
    EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS),
              QString::asprintf("File size:%d", TOLVAR_ENGINE_MAX_DATA).toStdString());
}

// ---- the name check

TEST_F(PrintToCutTest, TheNameCheckTakesThePrefixBeforeTheFirstDashExactlyByTheLoaderBox)
{
    struct Case {
        const char* name;
        int loader;
        int kind;  // -1: refused
        const QString* message;
    };
    const Case cases[] = {
        {kFirmwareName, 0, Page::KindFirmware, nullptr},
        {"ZaduRodiruFW-.bin", 0, Page::KindFirmware, nullptr},
        {"zadurodirufw-abc_V1.02-03.bin", 0, -1, &kFirmwareMessage},
        {"ZaduRodiruFW.bin", 0, -1, &kFirmwareMessage},
        {"ZaduRodiruFWx-abc.bin", 0, -1, &kFirmwareMessage},
        {"-ZaduRodiruFW-abc.bin", 0, -1, &kFirmwareMessage},
        {kLoaderName, 0, -1, &kFirmwareMessage},
        {kLoaderName, 1, Page::KindLoader, nullptr},
        {kFirmwareName, 1, -1, &kLoaderMessage},
        {"ZADURODIRULOADER-abc.bin", 1, -1, &kLoaderMessage},
    };
    unsigned seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.loader ? " with the loader box" : ""));
        sim->Model().ClearRecord();
        ui::test::ClearMessages();
        const auto bytes = RandomBytes(4000 + seed, seed);
        ++seed;
        ChooseImage(Page::IDC_ADD_FIRMWARE, WriteImage(c.name, bytes));
        // The box is read by the check's exchange, not when it is clicked.
        page->CheckDlgButton(Page::IDC_UPDATE_LOADER, c.loader);
        Upload(Page::IDC_UPDATE_FIRMWARE);
        const auto uploads = Uploads();
        if (c.kind < 0) {
            EXPECT_EQ(ui::test::LastBox().text, *c.message);
            EXPECT_EQ(ui::test::LastBox().type, ui::MB_OK);
            EXPECT_TRUE(Record().empty());
            EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "File size:" + std::to_string(bytes.size()));
            EXPECT_EQ(status.load(), StatusFileLoaded);
        } else {
            EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
            ASSERT_EQ(uploads.size(), 1u);
            EXPECT_EQ(uploads[0].ints[0], c.kind);
            EXPECT_EQ(uploads[0].bytes, bytes);
            EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Update complete, reboot machine");
            EXPECT_EQ(status.load(), StatusCommandDone);
        }
    }

    // Nothing chosen: no name to check. A test pattern goes out with no check at all, whatever its name.
    auto fresh = SecondPage();
    ui::test::ClearMessages();
    fresh->OnPanelStatus(StatusFileLoaded);
    fresh->Item<QAbstractButton>(Page::IDC_UPDATE_FIRMWARE)->click();
    EXPECT_EQ(ui::test::LastMessage(), kFirmwareMessage);
    fresh->DestroyWindow();

    sim->Model().ClearRecord();
    const auto pattern = RandomBytes(5000, 99);
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, WriteImage("zadurodirufw.bin", pattern));
    page->CheckDlgButton(Page::IDC_UPDATE_LOADER, 1);
    Upload(Page::IDC_UPDATE_TEST_PATTERN);
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].ints[0], Page::KindTestPattern);
    EXPECT_EQ(uploads[0].bytes, pattern);
}

// ---- the upload

TEST_F(PrintToCutTest, AnUploadFollowsTheStatesToCompleteAndTheImageArrivesWhole)
{
    struct Case {
        const char* name;
        int addId, updateId, line, loader, kind;
        const char* checkCrc;
    };
    const Case cases[] = {
        {kFirmwareName, 1047, 1049, 1010, 0, Page::KindFirmware, "Firmware check crc"},
        {kLoaderName, 1047, 1049, 1010, 1, Page::KindLoader, "Firmware check crc"},
        {"pattern.bin", 1051, 1052, 1011, 0, Page::KindTestPattern, "Test pattern check crc"},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->Model().ClearRecord();
        seen.clear();
        const auto bytes = RandomBytes(300000 + seed, seed);
        ++seed;
        ChooseImage(c.addId, WriteImage(c.name, bytes));
        page->CheckDlgButton(Page::IDC_UPDATE_LOADER, c.loader);
        WatchPolls(c.line);
        const std::uint64_t slept = platform::clock::SleptForTests();
        Upload(c.updateId);

        const std::vector<std::string> expected = {c.line == 1010 ? "Upload binary file complete"
                                                                  : "Upload test pattern binary file complete",
                                                   c.checkCrc,
                                                   "Erasing 0%",
                                                   "Erasing 50%",
                                                   "Erasing 100%",
                                                   "Updating 0%",
                                                   "Updating 25%",
                                                   "Updating 50%",
                                                   "Updating 75%",
                                                   "Updating 100%"};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(Text(c.line), "Update complete, reboot machine");
        EXPECT_EQ(status.load(), StatusCommandDone);
        const auto uploads = Uploads();
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].ints[0], c.kind);
        EXPECT_EQ(uploads[0].bytes, bytes);
        // Ten polls, the percentage asked while erasing and updating only, and a pause after each poll.
        EXPECT_EQ(CountOf(Record(), MsgType::FwStatus), 10u);
        EXPECT_EQ(CountOf(Record(), MsgType::FwPercent), 8u);
        EXPECT_EQ(platform::clock::SleptForTests() - slept, 10u * Page::kPollPauseMs);
        EXPECT_EQ(page->OpenResult(), 0);
        EXPECT_TRUE(LinkClosed());
    }
}

TEST_F(PrintToCutTest, AnIncorrectCrcEndsThePollingWithItsText)
{
    sim->SetSwitches({.crcFail = true});
    ChooseImage(Page::IDC_ADD_FIRMWARE, WriteImage(kFirmwareName, RandomBytes(100, 3)));
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, WriteImage("pattern.bin", RandomBytes(100, 4)));
    struct Case {
        int updateId, line;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {1049, 1010, {"Upload binary file complete", "Firmware check crc", "Firmware crc incorrect"}},
        {1052,
         1011,
         {"Upload test pattern binary file complete", "Test pattern check crc", "Test pattern crc incorrect"}},
    };
    for (const Case& c : cases) {
        sim->Model().ClearRecord();
        seen.clear();
        WatchPolls(c.line);
        SetStatus(StatusFileLoaded);
        Upload(c.updateId);
        seen.push_back(Text(c.line));
        EXPECT_EQ(seen, c.texts);
        EXPECT_EQ(CountOf(Record(), MsgType::FwStatus), 2u);
        EXPECT_EQ(status.load(), StatusCommandDone);
        EXPECT_TRUE(LinkClosed());
    }
}

// Every wait of the polling ends: a printer whose upload stands still (30 s), one that goes on changing
// forever (10 minutes in all) and one that no longer answers all end in "Update timeout" and 59, the link
// closed.
TEST_F(PrintToCutTest, ThePollingEndsWhenTheUploadStandsStillTakesTooLongOrThePrinterIsGone)
{
    struct Case {
        const char* what;
        int stallAt;
        double tickPerSleptMs;
        bool drop;
        std::size_t polls;
        const char* lastShown;
    };
    const Case cases[] = {
        // Steps 0-2 change, then the third one stays: 30 s after it, 60 polls later.
        {"stands still", 2, 1.0, false, 3 + 60, "Erasing 50%"},
        // 80 s a poll: every poll changes, and after the eighth 640 s have passed.
        {"takes too long", -1, 160.0, false, 8, "Updating 75%"},
        {"is gone", -1, 1.0, true, 4, "Erasing 100%"},
    };
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, WriteImage("pattern.bin", RandomBytes(1000, 5)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->SetSwitches({.stallUploadAt = c.stallAt});
        sim->Model().ClearRecord();
        seen.clear();
        readings = 0;
        // The printer drops the link after the fourth poll.
        WatchPolls(Page::IDC_TEST_PATTERN_STATUS, c.tickPerSleptMs, [&](int reading) {
            if (c.drop && reading == 4)
                sim->Printer().DropConnections();
        });
        Upload(Page::IDC_UPDATE_TEST_PATTERN);
        EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "Update timeout");
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.lastShown);
        EXPECT_EQ(CountOf(Record(), MsgType::FwStatus), c.polls);
        EXPECT_EQ(status.load(), StatusCommandDone);
        EXPECT_EQ(page->OpenResult(), 0);
        EXPECT_TRUE(LinkClosed());
    }
}

TEST_F(PrintToCutTest, AnImageThatCannotBeReadAtItsUploadIsNotSent)
{
    const fs::path firmware = images / kFirmwareName;
    const fs::path pattern = images / "pattern.bin";
    // What the files become between their choice and their upload.
    const std::function<void(const fs::path&)> changes[] = {
        [](const fs::path& p) { fs::resize_file(p, 0); },
        [](const fs::path& p) { fs::resize_file(p, std::uintmax_t{TOLVAR_ENGINE_MAX_DATA} + 1); },
        [](const fs::path& p) { fs::remove(p); },
        [](const fs::path& p) {
            fs::remove(p);
            ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
        },
    };
    for (const auto& change : changes) {
        ChooseImage(Page::IDC_ADD_FIRMWARE, WriteImage(kFirmwareName, RandomBytes(100, 6)));
        ChooseImage(Page::IDC_ADD_TEST_PATTERN, WriteImage("pattern.bin", RandomBytes(100, 7)));
        change(firmware);
        change(pattern);
        sim->Model().ClearRecord();
        SetStatus(StatusFileLoaded);
        Upload(Page::IDC_UPDATE_FIRMWARE);
        EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Read binary file fail.");
        EXPECT_EQ(status.load(), StatusCommandDone);
        Upload(Page::IDC_UPDATE_TEST_PATTERN);
        EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "Read test pattern binary file fail.");
        EXPECT_EQ(status.load(), StatusCommandDone);
        EXPECT_EQ(testsupport::Sequence(Record()), "Hello*2");
        EXPECT_TRUE(LinkClosed());
        fs::remove(firmware);
        fs::remove(pattern);
    }
}

// Only a failed connection stops a worker; a printer that is not ready still gets the image and the switch.
TEST_F(PrintToCutTest, NotReadyGoesOnAndNoConnectionStops)
{
    ChooseImage(Page::IDC_ADD_FIRMWARE, WriteImage(kFirmwareName, RandomBytes(100, 8)));
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, WriteImage("pattern.bin", RandomBytes(100, 9)));
    sim->SetSwitches({.notReady = true});
    Upload(Page::IDC_UPDATE_TEST_PATTERN);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Machine not ready");
    EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "Update complete, reboot machine");
    EXPECT_EQ(Uploads().size(), 1u);
    Upload(Page::IDC_BOOT_TO_FIRMWARE);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Send cmd(1), success");

    sim->SetSwitches({});
    sim->PointAtNothing();
    sim->Model().ClearRecord();
    for (int id : {1049, 1052, 1054}) {
        SetStatus(StatusFileLoaded);
        Upload(id);
        EXPECT_EQ(status.load(), StatusCommandDone) << id;
        EXPECT_EQ(page->OpenResult(), -7) << "no close after -7";
    }
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Tcp connect fail");
    EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "Tcp connect fail");
    EXPECT_TRUE(Record().empty());
}

// A printer that stops answering once the link is open: the image is not taken, so there is no upload to
// follow, and a boot switch it did not take is no success.
TEST_F(PrintToCutTest, WorkThePrinterDoesNotTakeIsReportedAsFailed)
{
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, WriteImage("pattern.bin", RandomBytes(100, 10)));
    const testsupport::EngineLimit limit(300);
    sim->SetSwitches({.slowMs = 1000});
    Upload(Page::IDC_UPDATE_TEST_PATTERN);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Machine not ready");
    EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "Upload test pattern binary file fail");
    EXPECT_EQ(CountOf(Record(), MsgType::FwStatus), 0u);
    EXPECT_EQ(status.load(), StatusCommandDone);
    Upload(Page::IDC_BOOT_TO_FIRMWARE);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Send cmd(1), fail");
    EXPECT_EQ(CountOf(Record(), MsgType::FwBootMode), 0u);
}

// ---- the boot buttons

TEST_F(PrintToCutTest, BootToLoaderAsksFirstAndBootToFirmwareDoesNot)
{
    ui::test::SetNextAnswer(ui::IDCANCEL);
    Press(Page::IDC_BOOT_TO_LOADER);
    EXPECT_EQ(ui::test::LastBox().text, "Are you sure boot to loader mode?");
    EXPECT_EQ(ui::test::LastBox().type, ui::MB_OKCANCEL);
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(status.load(), StatusConnected);

    ui::test::SetNextAnswer(ui::IDOK);
    Upload(Page::IDC_BOOT_TO_LOADER);
    EXPECT_EQ(sim->Model().BootMode(), 2);
    EXPECT_EQ(page->BootMode(), 2);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Send cmd(2), success");
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(testsupport::Sequence(Record()), "Hello BootMode");
    EXPECT_TRUE(LinkClosed());

    ui::test::ClearMessages();
    Upload(Page::IDC_BOOT_TO_FIRMWARE);
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
    EXPECT_EQ(sim->Model().BootMode(), 1);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Send cmd(1), success");
}

// One worker at a time: clicks while it runs, before the timer disables the buttons, start nothing.
TEST_F(PrintToCutTest, ClicksWhileAWorkerRunsStartNothing)
{
    ChooseImage(Page::IDC_ADD_FIRMWARE, WriteImage(kFirmwareName, RandomBytes(100, 11)));
    ChooseImage(Page::IDC_ADD_TEST_PATTERN, WriteImage("pattern.bin", RandomBytes(100, 12)));
    ui::test::ClearMessages();
    Press(Page::IDC_UPDATE_FIRMWARE);
    Press(Page::IDC_UPDATE_FIRMWARE);
    Press(Page::IDC_UPDATE_TEST_PATTERN);
    Press(Page::IDC_BOOT_TO_LOADER);
    Press(Page::IDC_BOOT_TO_FIRMWARE);
    WaitIdle();
    EXPECT_EQ(CountOf(Record(), MsgType::Hello), 1u);
    EXPECT_EQ(CountOf(Record(), MsgType::FwData), 1u);
    EXPECT_EQ(CountOf(Record(), MsgType::FwBootMode), 0u);
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Update complete, reboot machine");
    EXPECT_EQ(Text(Page::IDC_TEST_PATTERN_STATUS), "File size:100");
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty()) << "no question while a worker runs";
}

// An image chosen while an upload writes the firmware is taken, but the status word stays the upload's 58,
// so the job page beside it keeps Send Job and Send Cmd off. The upload stands still at its writing step and
// the tick stands still with it, so the worker polls on until the test lets the tick pass the 30 s bound.
TEST_F(PrintToCutTest, AnImageChosenDuringAnUploadLeavesTheStatusWordToTheUpload)
{
    CDlgJob job;
    job.SetProgramFolder(Q(sim->ProgramFolder()), 0);
    ASSERT_TRUE(job.CreateModeless());
    // The timer hands the status word to both pages.
    const auto tickBoth = [&] {
        Tick();
        job.OnPanelStatus(status.load());
    };
    const auto jobButtons = [&] {
        return std::string{job.IsItemEnabled(CDlgJob::IDC_SEND_JOB) ? '1' : '0',
                           job.IsItemEnabled(CDlgJob::IDC_SEND_CMD) ? '1' : '0'};
    };

    ChooseImage(Page::IDC_ADD_FIRMWARE, WriteImage(kFirmwareName, RandomBytes(2000, 13)));
    const auto held = std::make_shared<std::atomic<bool>>(true);
    platform::clock::SetTickSourceForTests([held] { return held->load() ? 1000u : 1000u + Page::kStandStillMs; });
    sim->SetSwitches({.stallUploadAt = 4});
    Press(Page::IDC_UPDATE_FIRMWARE);
    ASSERT_TRUE(WaitFor([&] { return Text(Page::IDC_FIRMWARE_STATUS) == "Updating 0%"; }));
    tickBoth();
    ASSERT_EQ(status.load(), StatusCommandBusy);
    ASSERT_EQ(jobButtons(), "00");

    // A firmware file taken (57 without the upload), a test-pattern dialog cancelled (56).
    const fs::path next = WriteImage("ZaduRodiruFW-next_V1.03-00.bin", RandomBytes(300, 14));
    ChooseImage(Page::IDC_ADD_FIRMWARE, next);
    job.OnPanelStatus(status.load());
    EXPECT_EQ(status.load(), StatusCommandBusy);
    EXPECT_EQ(jobButtons(), "00");
    EXPECT_EQ(page->FirmwarePath(), Q(next));
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_NAME), next.filename().string());

    ui::test::SetNextFileName({});
    Press(Page::IDC_ADD_TEST_PATTERN);
    tickBoth();
    EXPECT_EQ(status.load(), StatusCommandBusy);
    EXPECT_EQ(jobButtons(), "00");
    EXPECT_FALSE(page->IsItemEnabled(Page::IDC_UPDATE_FIRMWARE));
    EXPECT_TRUE(page->WorkersRunning());

    // The upload ends as ever, and hands the job page back its buttons.
    held->store(false);
    WaitIdle();
    tickBoth();
    EXPECT_EQ(Text(Page::IDC_FIRMWARE_STATUS), "Update timeout");
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(jobButtons(), "11");
    EXPECT_EQ(Uploads().size(), 1u);
    job.DestroyWindow();
}

// ---- the hidden print-to-cut spins

TEST_F(PrintToCutTest, TheHiddenSpinsStepByFiveHundredthsWithinTwoHundred)
{
    struct Case {
        int spin, field, other;
        const char* before;
        int delta;
        const char* after;
    };
    const Case cases[] = {
        {1063, 1061, 1062, "1.5", 1, "1.55"},        {1063, 1061, 1062, "0", -1, "-0.05"},
        {1063, 1061, 1062, "199.98", 1, "200"},      {1064, 1062, 1061, "-200", -1, "-200"},
        {1064, 1062, 1061, "-199.99", 1, "-199.94"}, {1064, 1062, 1061, "250", -1, "200"},
    };
    for (const Case& c : cases) {
        page->SetDlgItemText(c.field, c.before);
        page->SetDlgItemText(c.other, "7.25");
        page->Item<ui::UpDown>(c.spin)->Step(c.delta);
        EXPECT_EQ(Text(c.field), c.after) << c.before;
        EXPECT_EQ(Text(c.other), "7.25");
        EXPECT_EQ(Text(Page::IDC_IMAGE_POSITION), "80");
    }
}

}  // namespace
