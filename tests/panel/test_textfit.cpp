// Every text of the panel fits its control: the main dialog with every page switched on, each tab in turn,
// in English, German and Traditional Chinese, at the size the window opens with and shrunk to its smallest.
// The column headers stand over their columns and the up-down controls against their fields, drawn with them as one
// spin box; every caption keeps the style's margin from its button's frame, and the buttons of a group share one width;
// no button or edit is wider than it needs, like fields and buttons in a row stand evenly, and loading a job moves no
// control of any page; the names of the firmware and the test pattern show whole, from their start; the picture
// buttons show the palette's button face; a message box shows its caption whole.
#include "kits/CTabCtrlSSL.h"
#include "panel/CDlgQuen.h"
#include "platform/profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/panel/pages/test_jobpage_fixture.h"
#include "tests/support/ControlPlaces.h"
#include "tests/support/SimulatorFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextFit.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace {

testsupport::ButtonGroup Group(const char* name, const ui::Dialog& dialog, std::initializer_list<int> ids)
{
    testsupport::ButtonGroup group{QString::fromUtf8(name), {}};
    for (int id : ids)
        group.buttons.push_back(dialog.GetDlgItem(id));
    return group;
}

// The groups of buttons that act together, in one row or one column, on every page.
std::vector<testsupport::ButtonGroup> PanelButtonGroups(const CDlgQuen& dlg)
{
    return {
        Group("link", dlg, {CDlgQuen::IDC_OPEN, CDlgQuen::IDC_CLOSE, CDlgQuen::IDC_SAVE}),
        Group("job", dlg.m_dlgJob, {CDlgJob::IDC_ADD_JOB, CDlgJob::IDC_SEND_JOB, CDlgJob::IDC_JOB_STOP}),
        Group("UV lamps", dlg.m_dlgJob, {CDlgJob::IDC_UV_ON, CDlgJob::IDC_UV_OFF}),
        Group("hardware tests", dlg.m_dlgJob,
              {CDlgJob::IDC_MACHINE_TEST, CDlgJob::IDC_ENGINE_ENCODER, CDlgJob::IDC_FIBER_TEST, CDlgJob::IDC_POLL_SIZE,
               CDlgJob::IDC_MEDIA_POS}),
        Group("machine values", dlg.m_dlgJob,
              {CDlgJob::IDC_WRITE_HW_VERSION, CDlgJob::IDC_WRITE_PRIMER, CDlgJob::IDC_WRITE_UV_LAMP,
               CDlgJob::IDC_DIRECT_READ}),
        Group("value reads", dlg.m_dlgJob, {CDlgJob::IDC_READ_PRIMER, CDlgJob::IDC_READ_UV_LAMP}),
        Group("cut job", dlg.m_dlgCutter, {CDlgCutter::IDC_SEND_JOB, CDlgCutter::IDC_JOB_STOP}),
        Group("offsets", dlg.m_dlgUniBiOffset, {CDlgUniBiOffset::IDC_READ, CDlgUniBiOffset::IDC_SAVE}),
        Group("channels", dlg.m_dlgColorToPrint, {1167, 1168, 1169, 1170, 1171, 1172}),
        Group("pressure and version", dlg.m_dlgColorToPrint,
              {CDlgColorToPrint::IDC_RESET_TO_ZERO, CDlgColorToPrint::IDC_SET_KPA, CDlgColorToPrint::IDC_READ_VERSION}),
        Group("head parameters", dlg.m_dlgKM512SH, {DlgKM512SH::IDC_READ, DlgKM512SH::IDC_WRITE}),
        Group("parameters", dlg.m_dlgPa, {CDlgPa::IDC_RESTORE, CDlgPa::IDC_BACKUP}),
        Group("rotary scale", dlg.m_dlgRotaryScale, {CDlgRotaryScale::IDC_CALCULATE, CDlgRotaryScale::IDC_SAVE}),
        Group("roll scale", dlg.m_dlgR2RScale,
              {CDlgR2RScale::IDC_CALCULATE, CDlgR2RScale::IDC_SAVE, CDlgR2RScale::IDC_READ}),
        Group("images", dlg.m_dlgPrintToCut, {CDlgPrintToCut::IDC_ADD_FIRMWARE, CDlgPrintToCut::IDC_ADD_TEST_PATTERN}),
        Group("uploads", dlg.m_dlgPrintToCut,
              {CDlgPrintToCut::IDC_UPDATE_FIRMWARE, CDlgPrintToCut::IDC_UPDATE_TEST_PATTERN}),
        Group("boot", dlg.m_dlgPrintToCut, {CDlgPrintToCut::IDC_BOOT_TO_LOADER, CDlgPrintToCut::IDC_BOOT_TO_FIRMWARE}),
        Group("ink memory", dlg.m_dlgInkId,
              {CDlgInkId::IDC_READ_EEPROM, CDlgInkId::IDC_WRITE_EEPROM, CDlgInkId::IDC_READ_INK_ID}),
    };
}

// A name field that shows its text from the first character: the character at the left of its text area.
int FirstShownCharacter(QLineEdit& field)
{
    return field.cursorPositionAt(QPoint(field.contentsRect().left() + 1, field.height() / 2));
}

TEST(PanelTextFit, EveryTabWithEveryPageSwitchedOnInEachLanguage)
{
    ui::test::EnableAutoAnswers();
    testsupport::SimulatorFixture sim;
    for (const char16_t* key : {u"EnableDlgJob", u"EnableDlgCutter", u"EnableDlgInkId", u"EnableDlgPhvCpe"})
        ASSERT_TRUE(platform::profile::WriteString(sim.MachineInfo(), u"AdvanceSettings", key, u"1"));
    for (const char16_t* language : {u"0", u"1", u"2"}) {
        SCOPED_TRACE(QString::fromStdU16String(language).toStdString());
        ASSERT_TRUE(platform::profile::WriteString(sim.MachineInfo(), u"AdvanceSettings", u"LanguageID", language));
        CDlgQuen dlg;
        dlg.CreateModeless();
        ASSERT_EQ(dlg.TabControl()->count(), 12);
        auto cuts = testsupport::FindCutTexts(dlg);
        EXPECT_TRUE(cuts.empty()) << testsupport::Describe(cuts).toStdString();
        const auto headers = testsupport::FindOffCentreHeaders(dlg);
        EXPECT_TRUE(headers.empty()) << testsupport::Describe(headers).toStdString();
        const auto upDowns = testsupport::FindDetachedUpDowns(dlg);
        EXPECT_TRUE(upDowns.empty()) << testsupport::Describe(upDowns).toStdString();
        const auto spins = testsupport::FindUnjoinedUpDowns(dlg);
        EXPECT_TRUE(spins.empty()) << testsupport::Describe(spins).toStdString();
        const auto captions = testsupport::FindTightCaptions(dlg);
        EXPECT_TRUE(captions.empty()) << testsupport::Describe(captions).toStdString();
        const auto groups = testsupport::FindUnevenGroups(dlg, PanelButtonGroups(dlg));
        EXPECT_TRUE(groups.empty()) << testsupport::Describe(groups).toStdString();
        const auto faces = testsupport::FindOffPaletteButtons(dlg);
        EXPECT_TRUE(faces.empty()) << testsupport::Describe(faces).toStdString();
        // The boxes with the shortest texts: the print settings' "OK" and the offsets' question, answered
        // Cancel.
        int boxes = 0;
        const auto narrow = testsupport::FindNarrowMessageBoxes(
            [&] {
                dlg.m_dlgColorToPrint.OnBnClickedHiddenSave();
                ui::test::SetNextAnswer(ui::IDCANCEL);
                dlg.m_dlgUniBiOffset.OnBnClickedSave();
            },
            QStringLiteral("TolvarPR880XT"), boxes);
        EXPECT_EQ(boxes, 2);
        EXPECT_TRUE(narrow.empty()) << testsupport::Describe(narrow).toStdString();
        const auto oversized = testsupport::FindOversizedControls(dlg, PanelButtonGroups(dlg));
        EXPECT_TRUE(oversized.empty()) << testsupport::Describe(oversized).toStdString();
        const auto uneven = testsupport::FindUnevenRows(dlg);
        EXPECT_TRUE(uneven.empty()) << testsupport::Describe(uneven).toStdString();

        // The job page's Y position field stands right of the X field in its column, under the print direction
        // list, not in the quality label's column.
        dlg.TabControl()->setCurrentWidget(&dlg.m_dlgJob);
        testsupport::SettleLayout();
        const auto jobPlace = [&](int id) { return testsupport::PlaceIn(dlg, *dlg.m_dlgJob.GetDlgItem(id)); };
        EXPECT_GT(jobPlace(CDlgJob::IDC_POS_Y).left(), jobPlace(CDlgJob::IDC_POS_X).right());
        EXPECT_LE(jobPlace(CDlgJob::IDC_POS_Y).right(), jobPlace(CDlgJob::IDC_PRINT_DIRECTION).right());
        EXPECT_LT(jobPlace(CDlgJob::IDC_POS_Y).right(), jobPlace(CDlgJob::IDC_LABEL_QUALITY).left());

        // The colour offset page's "Over Print" text ends right before its list, however short the language's.
        dlg.TabControl()->setCurrentWidget(&dlg.m_dlgUniBiOffset);
        testsupport::SettleLayout();
        const auto* overPrint = dlg.m_dlgUniBiOffset.Item<QLabel>(CDlgUniBiOffset::IDC_LABEL_OVER_PRINT);
        const QRect text = overPrint->contentsRect().translated(overPrint->mapTo(&dlg, QPoint(0, 0)));
        const int textRight = (overPrint->alignment() & Qt::AlignRight)
                                  ? text.right()
                                  : text.left() + overPrint->fontMetrics().horizontalAdvance(overPrint->text());
        const QRect overPrintList =
            testsupport::PlaceIn(dlg, *dlg.m_dlgUniBiOffset.GetDlgItem(CDlgUniBiOffset::IDC_OVER_PRINT));
        EXPECT_LE(overPrintList.left() - textRight, 2 * dlg.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));

        // The cutter's name field as wide as the fields under it, and at their left.
        dlg.TabControl()->setCurrentWidget(&dlg.m_dlgCutter);
        testsupport::SettleLayout();
        const auto cutterPlace = [&](int id) { return testsupport::PlaceIn(dlg, *dlg.m_dlgCutter.GetDlgItem(id)); };
        EXPECT_EQ(cutterPlace(CDlgCutter::IDC_FILE_NAME).left(), cutterPlace(CDlgCutter::IDC_POSITION).left());
        EXPECT_EQ(cutterPlace(CDlgCutter::IDC_FILE_NAME).width(), cutterPlace(CDlgCutter::IDC_POSITION).width());

        // The job page with the texts a job file brings: the quality list refilled with its fixed texts,
        // the largest resolution and image size.
        for (const auto& [resX, resY] : {std::pair{720, 720}, std::pair{360, 360}, std::pair{1440, 1440}}) {
            const auto job = sim.ProgramFolder() / "job.pcl";
            jobtest::WriteJobFile(job, 400000, 400000, resX, resY, "CMYK");
            ui::test::SetNextFileName(QString::fromStdString(job.string()));
            const auto moved = testsupport::FindControlsMovedBy(dlg, [&] { dlg.m_dlgJob.OnBnClickedAddJob(); });
            EXPECT_TRUE(moved.empty()) << resX << " dpi\n" << testsupport::Describe(moved).toStdString();
            ASSERT_EQ(dlg.m_dlgJob.GetDlgItemText(CDlgJob::IDC_DPI_TEXT),
                      QStringLiteral("%1 x %2").arg(resX).arg(resY));
            cuts = testsupport::FindCutTexts(dlg);
            EXPECT_TRUE(cuts.empty()) << resX << " dpi\n" << testsupport::Describe(cuts).toStdString();
        }

        // The firmware page with a firmware and a test pattern chosen: each name whole and from its start,
        // the prefix that the name check looks at first.
        CDlgPrintToCut& firmware = dlg.m_dlgPrintToCut;
        for (const auto& [name, add, field] :
             {std::tuple{"ZaduRodiruFW-1.00.bin", &CDlgPrintToCut::OnBnClickedAddFirmware,
                         CDlgPrintToCut::IDC_FIRMWARE_NAME},
              std::tuple{"ZaduRodiruTestPattern-1.00.bin", &CDlgPrintToCut::OnBnClickedAddTestPattern,
                         CDlgPrintToCut::IDC_TEST_PATTERN_NAME}}) {
            const auto image = sim.ProgramFolder() / name;
            testsupport::WriteBytes(image, std::string(64, 'Z'));
            ui::test::SetNextFileName(QString::fromStdString(image.string()));
            (firmware.*add)();
            ASSERT_EQ(firmware.GetDlgItemText(field), QString::fromLatin1(name));
        }
        // The page stays the current tab after the walk, laid out for the look at its fields.
        dlg.TabControl()->setCurrentWidget(&firmware);
        cuts = testsupport::FindCutTexts(dlg);
        EXPECT_TRUE(cuts.empty()) << "firmware names\n" << testsupport::Describe(cuts).toStdString();
        for (int field : {CDlgPrintToCut::IDC_FIRMWARE_NAME, CDlgPrintToCut::IDC_TEST_PATTERN_NAME})
            EXPECT_EQ(FirstShownCharacter(*firmware.Item<QLineEdit>(field)), 0) << field;
        dlg.DestroyWindow();
    }
}

}  // namespace
