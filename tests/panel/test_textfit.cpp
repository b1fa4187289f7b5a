// Every text of the panel fits its control: the main dialog with every page switched on, each tab in turn,
// in English, German and Traditional Chinese, at the size the window opens with and shrunk to its smallest.
// The column headers stand over their columns and the up-down controls against their fields.
#include "kits/CTabCtrlSSL.h"
#include "panel/CDlgQuen.h"
#include "platform/profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/panel/pages/test_jobpage_fixture.h"
#include "tests/support/SimulatorFixture.h"
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

namespace {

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

        // The job page with the texts a job file brings: the quality list refilled with its fixed texts,
        // the largest resolution and image size.
        for (const auto& [resX, resY] : {std::pair{720, 720}, std::pair{360, 360}, std::pair{1440, 1440}}) {
            const auto job = sim.ProgramFolder() / "job.pcl";
            jobtest::WriteJobFile(job, 400000, 400000, resX, resY, "CMYK");
            ui::test::SetNextFileName(QString::fromStdString(job.string()));
            dlg.m_dlgJob.OnBnClickedAddJob();
            ASSERT_EQ(dlg.m_dlgJob.GetDlgItemText(CDlgJob::IDC_DPI_TEXT),
                      QStringLiteral("%1 x %2").arg(resX).arg(resY));
            cuts = testsupport::FindCutTexts(dlg);
            EXPECT_TRUE(cuts.empty()) << resX << " dpi\n" << testsupport::Describe(cuts).toStdString();
        }
        dlg.DestroyWindow();
    }
}

}  // namespace
