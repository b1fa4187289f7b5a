// Typing key by key, with the edit focused, into every edit of the five programs whose change rule writes
// texts into the dialog: the mark maker's size fields, whose pixel rules write the bound values back after
// each key, and the print-head page's line voltages and heater temperature, which write the codes derived
// from them. Each key must land where the operator's cursor stands, so the edit ends with the text typed and
// the program uses the value its rules give for that text.
#include "common/FooButton.h"
#include "glazer/CDlgGlazor.h"
#include "glazer/CTolvarGlazerApp.h"
#include "panel/machine/PanelStatus.h"
#include "panel/pages/DlgKM512SH.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "tests/support/SimulatorFixture.h"
#include "tests/support/TempFolder.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using G = CDlgGlazor;
using H = DlgKM512SH;
using S = DlgKM512SH::HeadSettings;

// A dialog of one of the programs, as its program shows it, with the values it uses.
struct Program {
    virtual ~Program() = default;
    virtual ui::Dialog& Window() = 0;
    // The value the program takes from edit `id` and the rules behind it, as text.
    virtual std::string Value(int id) = 0;
};

// The mark maker with a picture of 1000 x 500 pixels loaded and Proportional ticked.
struct MarkMaker : Program {
    explicit MarkMaker(const fs::path& picture)
    {
        CTolvarGlazerApp::RegisterBitmaps();
        dialog.CreateModeless();
        ui::test::SetNextFileName(QString::fromStdString(picture.string()));
        dialog.Button(G::IDC_BTN_ADD_IMAGE)->click();
        EXPECT_TRUE(ui::test::WaitUntil([&] { return !dialog.WorkersRunning(); }));
        dialog.CheckDlgButton(G::IDC_CHK_PROPORTIONAL, 1);
    }
    ~MarkMaker() override { dialog.DestroyWindow(); }
    ui::Dialog& Window() override { return dialog; }
    // The mark's size, as Create Pattern would take it.
    std::string Value(int) override
    {
        return std::to_string(dialog.GetWidthPixels()) + " x " + std::to_string(dialog.GetHeightPixels());
    }
    G dialog;
};

// The print-head page, connected, showing head 0: drop speed 5.0 (drive factor 0.75), L line voltage 10,
// R line voltage 12, heater temperature 45.
struct HeadPage : Program {
    explicit HeadPage(testsupport::SimulatorFixture& sim)
    {
        const fs::path ini = sim.UserData() / "MachineICB.ini";
        for (auto [key, value] : {std::pair{u"DefaultDropSpeed", u"5.0"},
                                  {u"DefaultLVoltage", u"10"},
                                  {u"DefaultRVoltage", u"12"},
                                  {u"ThermAdDegree", u"45"}})
            EXPECT_TRUE(platform::profile::WriteString(ini, u"Head0", key, value));
        page.SetProgramFolder(QString::fromStdString(sim.ProgramFolder().string()), 0);
        page.SetAddressString(QStringLiteral("127.0.0.1:18767"));
        page.CreateModeless();
        page.SetPanelStatusPointer(&status);
        page.HeadBoardLink().OpenLink(8);
        page.ApplyColorOrder();
        page.OnPanelStatus(StatusConnected);
        page.OnShowWindow(true);
        EXPECT_TRUE(ui::test::WaitUntil([&] { return !page.WorkersRunning(); }));
    }
    ~HeadPage() override { page.DestroyWindow(); }
    ui::Dialog& Window() override { return page; }
    // The D/A code derived from a line voltage, the heater code of the temperature, as Write sends them.
    std::string Value(int id) override
    {
        if (id == H::IDC_SETTING_TEMPERATURE)
            return "heater " + page.GetDlgItemText(H::IDC_SETTING_HEATER_CODE).toStdString();
        const S::Text code = id == H::IDC_SETTING_L_VOLTAGE ? S::DALH : S::DARH;
        return "code " + page.Settings().texts[code].toStdString();
    }
    PanelStatusWord status{StatusConnected};
    H page;
};

enum class Which { MarkMaker, HeadPage };

// What the operator does in the edit before typing: select the whole text (Ctrl+A), go to its end and press
// Backspace `count` times, or go to its start and select `count` characters from character `from` (Shift+Right).
struct Keys {
    enum { All, Backspace, Part } how;
    int from = 0;
    int count = 0;
};
constexpr Keys kAll{Keys::All};
constexpr Keys Back(int count) { return {Keys::Backspace, 0, count}; }
constexpr Keys Over(int from, int count) { return {Keys::Part, from, count}; }

void Press(QLineEdit* edit, Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = {})
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(edit, key, modifiers);
}

class TypingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::test::EnableAutoAnswers();
        ui::test::ClearMessages();
        platform::clock::SetInstantSleepForTests(true);
        sim = std::make_unique<testsupport::SimulatorFixture>();
        cv::Mat picture(500, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
        picture(cv::Rect(250, 125, 500, 250)).setTo(cv::Scalar(0, 0, 0));
        std::vector<uchar> png;
        cv::imencode(".png", picture, png);
        pictureFile = sim->ProgramFolder() / "wide.png";
        testsupport::WriteBytes(pictureFile, std::string(png.begin(), png.end()));
    }
    void TearDown() override
    {
        sim.reset();
        platform::clock::SetInstantSleepForTests(false);
    }

    std::unique_ptr<Program> Open(Which which)
    {
        if (which == Which::MarkMaker)
            return std::make_unique<MarkMaker>(pictureFile);
        return std::make_unique<HeadPage>(*sim);
    }

    std::unique_ptr<testsupport::SimulatorFixture> sim;
    fs::path pictureFile;
};

TEST_F(TypingTest, EveryDigitTypedLandsWhereTheCursorStandsAndTheProgramUsesTheTypedValue)
{
    struct Case {
        Which program;
        int id;
        const char* before;  // the text the edit shows when the operator starts
        Keys keys;
        const char* typed;
        const char* text;   // the edit's text afterwards
        const char* value;  // the value the program uses
    };
    // Mark maker, picture 1000 x 500, Proportional: a width in pixels gives the height rounded to the nearest
    // (+ 0.5), a percentage gives both sides truncated and the other percent field the text as typed.
    // Print-head page: the code of a line voltage v is the first entry of the volt table above v x 0.75,
    // 133 from 19 V on; the heater code of t is 197 - 2t for 45..60, 0 above 60 and below 20.
    const Case cases[] = {
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", kAll, "1001", "1001", "1001 x 501"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", kAll, "1280", "1280", "1280 x 640"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", kAll, "50", "50", "50 x 25"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", kAll, "300", "300", "300 x 150"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", kAll, "7", "7", "7 x 4"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", Back(2), "", "10", "10 x 5"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", Over(1, 2), "28", "1280", "1280 x 640"},
        // "01000" is the width 1000, which the rule writes back as "1000".
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PIXEL, "1000", Over(0, 0), "0", "1000", "1000 x 500"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PIXEL, "500", kAll, "1001", "1001", "2002 x 1001"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PIXEL, "500", kAll, "1280", "1280", "2560 x 1280"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PIXEL, "500", kAll, "50", "50", "100 x 50"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PIXEL, "500", kAll, "300", "300", "600 x 300"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PIXEL, "500", kAll, "7", "7", "14 x 7"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PIXEL, "500", Back(2), "", "5", "10 x 5"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PIXEL, "500", Over(0, 1), "12", "1200", "2400 x 1200"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PERCENT, "100.000%", kAll, "1001", "1001", "10010 x 5005"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PERCENT, "100.000%", kAll, "1280", "1280", "12800 x 6400"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PERCENT, "100.000%", kAll, "50", "50", "500 x 250"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PERCENT, "100.000%", kAll, "300", "300", "3000 x 1500"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PERCENT, "100.000%", kAll, "7", "7", "70 x 35"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PERCENT, "100.000%", Back(6), "", "10", "100 x 50"},
        {Which::MarkMaker, G::IDC_EDT_IMG_W_PERCENT, "100.000%", Over(0, 3), "50", "50.000%", "500 x 250"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PERCENT, "100.000%", kAll, "1001", "1001", "10010 x 5005"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PERCENT, "100.000%", kAll, "1280", "1280", "12800 x 6400"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PERCENT, "100.000%", kAll, "50", "50", "500 x 250"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PERCENT, "100.000%", kAll, "300", "300", "3000 x 1500"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PERCENT, "100.000%", kAll, "7", "7", "70 x 35"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PERCENT, "100.000%", Back(6), "", "10", "100 x 50"},
        {Which::MarkMaker, G::IDC_EDT_IMG_H_PERCENT, "100.000%", Over(0, 3), "50", "50.000%", "500 x 250"},
        {Which::HeadPage, H::IDC_SETTING_L_VOLTAGE, "10.0", kAll, "1001", "1001", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_L_VOLTAGE, "10.0", kAll, "1280", "1280", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_L_VOLTAGE, "10.0", kAll, "50", "50", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_L_VOLTAGE, "10.0", kAll, "300", "300", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_L_VOLTAGE, "10.0", kAll, "7", "7", "code 37"},
        {Which::HeadPage, H::IDC_SETTING_L_VOLTAGE, "10.0", Back(2), "", "10", "code 53"},
        {Which::HeadPage, H::IDC_SETTING_L_VOLTAGE, "10.0", Over(1, 3), "2", "12", "code 63"},
        {Which::HeadPage, H::IDC_SETTING_R_VOLTAGE, "12.0", kAll, "1001", "1001", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_R_VOLTAGE, "12.0", kAll, "1280", "1280", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_R_VOLTAGE, "12.0", kAll, "50", "50", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_R_VOLTAGE, "12.0", kAll, "300", "300", "code 133"},
        {Which::HeadPage, H::IDC_SETTING_R_VOLTAGE, "12.0", kAll, "7", "7", "code 37"},
        {Which::HeadPage, H::IDC_SETTING_R_VOLTAGE, "12.0", Back(2), "", "12", "code 63"},
        {Which::HeadPage, H::IDC_SETTING_R_VOLTAGE, "12.0", Over(0, 2), "9", "9.0", "code 48"},
        {Which::HeadPage, H::IDC_SETTING_TEMPERATURE, "45", kAll, "1001", "1001", "heater 0"},
        {Which::HeadPage, H::IDC_SETTING_TEMPERATURE, "45", kAll, "1280", "1280", "heater 0"},
        {Which::HeadPage, H::IDC_SETTING_TEMPERATURE, "45", kAll, "50", "50", "heater 97"},
        {Which::HeadPage, H::IDC_SETTING_TEMPERATURE, "45", kAll, "300", "300", "heater 0"},
        {Which::HeadPage, H::IDC_SETTING_TEMPERATURE, "45", kAll, "7", "7", "heater 0"},
        {Which::HeadPage, H::IDC_SETTING_TEMPERATURE, "45", Back(1), "8", "48", "heater 101"},
        {Which::HeadPage, H::IDC_SETTING_TEMPERATURE, "45", Over(0, 1), "5", "55", "heater 87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + ": \"" + c.before + "\", typed \"" + c.typed + "\"");
        ui::test::ClearMessages();
        const std::unique_ptr<Program> program = Open(c.program);
        ui::Dialog& window = program->Window();
        auto* edit = window.Item<QLineEdit>(c.id);
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->text().toStdString(), c.before);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());

        switch (c.keys.how) {
        case Keys::All: Press(edit, Qt::Key_A, 1, Qt::ControlModifier); break;
        case Keys::Backspace:
            Press(edit, Qt::Key_End);
            Press(edit, Qt::Key_Backspace, c.keys.count);
            break;
        case Keys::Part:
            Press(edit, Qt::Key_Home);
            Press(edit, Qt::Key_Right, c.keys.from);
            Press(edit, Qt::Key_Right, c.keys.count, Qt::ShiftModifier);
            break;
        }
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));

        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(program->Value(c.id), c.value);
        EXPECT_TRUE(ui::test::ShownMessages().isEmpty()) << ui::test::ShownMessages().join(" / ").toStdString();
    }
}

}  // namespace
