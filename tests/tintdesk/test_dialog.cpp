// The spot colour tool's main dialog and its handshake with the job host, driven in process while the host's
// side runs as `inifile` processes: which page Show opens, Save and Cancel storing alike and answering "0"
// and "-1", a store that fails never answered "0", Esc answering nothing, Show 3 writing nothing, and the
// window itself.
#include "common/FooButton.h"
#include "kits/CTabCtrlSSL.h"
#include "kits/ResourceBitmaps.h"
#include "platform/files.h"
#include "tests/support/FixedSize.h"
#include "tests/tintdesk/JobHost.h"
#include "tests/tintdesk/TintdeskFixture.h"
#include "tintdesk/CTolvarQuenTintdeskApp.h"
#include "tintdesk/CTolvarQuenTintdeskDlg.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tintdesk_test;
using D = CTolvarQuenTintdeskDlg;

class TintdeskDialog : public MainDialogTest {
protected:
    void Press(int id)
    {
        auto* button = dlg->Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
};

// No window menu, close box or minimise box, and no sizing border: the window keeps the size its page needs.
TEST_F(TintdeskDialog, ShowsItsPageInAWindowWithoutMenuCloseOrMinimiseBox)
{
    const struct {
        int show;
        const char* title;
    } cases[] = {{1, "Spot Varnish"}, {2, "Spot White"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        host.WriteInputs(MachineInfo(), c.show, 0, 0, 0, 0, 720);
        Start();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->windowTitle(), "Spot Color Settings ");
        const Qt::WindowFlags flags = dlg->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
        testsupport::ExpectKeepsItsSize(*dlg);
        ASSERT_EQ(dlg->Tab()->count(), 1);
        EXPECT_EQ(dlg->Tab()->tabText(0), c.title);
        EXPECT_EQ(dlg->Tab()->widget(0), c.show == 1 ? static_cast<QWidget*>(&dlg->SpotVarnishPage())
                                                     : static_cast<QWidget*>(&dlg->SpotWhitePage()));
        EXPECT_FALSE((c.show == 1 ? static_cast<ui::Dialog&>(dlg->SpotWhitePage())
                                  : static_cast<ui::Dialog&>(dlg->SpotVarnishPage()))
                         .IsCreated())
            << "only the chosen page is made";
        for (auto [id, text] : {std::pair{D::IDC_SAVE, "Save"}, std::pair{D::IDC_CANCEL, "Cancel"}}) {
            auto* b = dlg->Item<FooButton>(id);
            EXPECT_EQ(b->text(), text);
            EXPECT_EQ(b->toolTip(), text);
            EXPECT_FALSE(b->HasControlFont()) << "the buttons keep the dialog's font";
            EXPECT_EQ(b->GetButtonKind(), FooButton::KindFlat);
            EXPECT_TRUE(b->GetGradientFlag());
            EXPECT_TRUE(b->isEnabled());
        }
        const QImage icon = LoadResourceBitmap(D::IDR_MAINFRAME).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(dlg->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  icon);
        dlg->DestroyWindow();
        dlg.reset();
    }
}

TEST_F(TintdeskDialog, ShowZeroOrLessEndsBeforeAnythingIsShown)
{
    for (int show : {0, -1, -7}) {
        SCOPED_TRACE(show);
        host.WriteInputs(MachineInfo(), show, 0, 0, 0, 0, 720);
        const std::string before = testsupport::ReadBytes(MachineInfo());
        Start();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->Result(), ui::IDOK);
        EXPECT_FALSE(dlg->SpotVarnishPage().IsCreated());
        EXPECT_FALSE(dlg->SpotWhitePage().IsCreated());
        EXPECT_EQ(testsupport::ReadBytes(MachineInfo()), before);
        EXPECT_FALSE(fs::exists(Media()));
        dlg->DestroyWindow();
        dlg.reset();
    }
}

TEST_F(TintdeskDialog, AMissingPrimerSwitchIsWrittenBackAndGivesTheNormalVariant)
{
    host.Set(MachineInfo(), "TintdeskApp", "Show", "1");
    Start();
    EXPECT_EQ(host.Get(MachineInfo(), "MBParameters", "UsePrimerPrintVarnish"), "0");
    for (const char* key : {"PrintMode", "RotaryAttached", "BasePrint"})
        EXPECT_EQ(host.Get(MachineInfo(), "TintdeskApp", key), "0") << key;
    EXPECT_EQ(host.Get(MachineInfo(), "TintdeskApp", "Show"), "1");
    CDlgSpotV& page = dlg->SpotVarnishPage();
    EXPECT_FALSE(page.IsPrimer());
    EXPECT_TRUE(page.IsItemVisible(CDlgSpotV::IDC_GLOSS));
    EXPECT_FALSE(page.IsItemVisible(CDlgSpotV::IDC_COLD_FOIL_GLOSSY));
}

// One run of the tool as the host starts it, in its own folder: the inputs written, a change made on the
// page, then Save or Cancel. What the host reads afterwards.
struct Answer {
    std::string show;
    std::string media;  // the media settings, byte for byte
};

Answer RunOnce(int show, bool save)
{
    testsupport::TempFolder run;
    fs::create_directories(run / "UserData/MediaType");
    setenv("TOLVAR_PROGRAM_FOLDER", run.path().c_str(), 1);
    const JobHost host;
    host.WriteInputs(run / "UserData/MachineInfo.ini", show, 0, 0, 0, 0, 720);
    CTolvarQuenTintdeskApp::RegisterBitmaps();
    D dlg;
    dlg.CreateModeless();
    if (show == 1)
        dlg.SpotVarnishPage().Item<QAbstractButton>(CDlgSpotV::IDC_MATTE)->click();
    else
        dlg.SpotWhitePage().Item<QAbstractButton>(CDlgSpotW::IDC_THREE_LAYERS)->click();
    dlg.Item<QAbstractButton>(save ? D::IDC_SAVE : D::IDC_CANCEL)->click();
    EXPECT_FALSE(dlg.isVisible());
    dlg.DestroyWindow();
    Answer answer{host.Get(run / "UserData/MachineInfo.ini", "TintdeskApp", "Show"),
                  testsupport::ReadBytes(run / "UserData/MediaType/Default.ini")};
    unsetenv("TOLVAR_PROGRAM_FOLDER");
    return answer;
}

TEST(TintdeskHandshake, SaveAndCancelStoreThePageAlikeAndAnswerZeroAndMinusOne)
{
    ui::test::EnableAutoAnswers();
    for (int show : {1, 2}) {
        SCOPED_TRACE(show);
        const Answer saved = RunOnce(show, true);
        const Answer cancelled = RunOnce(show, false);
        EXPECT_EQ(saved.show, "0");
        EXPECT_EQ(cancelled.show, "-1");
        EXPECT_EQ(saved.media, cancelled.media);
        // The change reached the media settings.
        if (show == 1)
            EXPECT_NE(saved.media.find(testsupport::Utf16File(u"VarnishMode=3").substr(2)), std::string::npos);
        else
            EXPECT_NE(saved.media.find(testsupport::Utf16File(u"WhiteMode=3").substr(2)), std::string::npos);
    }
}

// A store that a settings file refuses (made read-only by another program) is said, naming the file, and
// never answered "0": Show is "-1" whichever button was pressed. When Show itself cannot be written, the box
// names the machine settings once and Show keeps the host's value.
TEST_F(TintdeskDialog, AStoreThatFailsIsSaidAndNeverAnsweredAccepted)
{
    const struct {
        int show;
        bool save;
        bool mediaReadOnly;  // else the machine settings are read-only
        const char* answer;
    } cases[] = {
        {1, true, true, "-1"},  {1, false, true, "-1"}, {2, true, true, "-1"},
        {2, false, true, "-1"}, {1, true, false, "1"},  {2, true, false, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.show) + (c.save ? " save" : " cancel") +
                     (c.mediaReadOnly ? " media" : " machine"));
        for (const fs::path& file : {Media(), MachineInfo()})
            ASSERT_TRUE(!fs::exists(file) || platform::files::SetReadOnly(file, false));
        host.WriteInputs(MachineInfo(), c.show, 0, 0, 0, 0, 720);
        Start();
        const fs::path refusing = c.mediaReadOnly ? Media() : MachineInfo();
        ASSERT_TRUE(platform::files::SetReadOnly(refusing, true));
        ui::test::ClearMessages();
        Press(c.save ? D::IDC_SAVE : D::IDC_CANCEL);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(host.Get(MachineInfo(), "TintdeskApp", "Show"), c.answer);
        ASSERT_EQ(ui::test::ShownMessages().size(), 1);
        EXPECT_EQ(ui::test::LastMessage().toStdString(),
                  "The settings could not be written to " + refusing.string() + ".");
    }
}

TEST_F(TintdeskDialog, EscEndsWithoutStoringAndShowKeepsTheHostsValue)
{
    for (int show : {1, 2}) {
        SCOPED_TRACE(show);
        host.WriteInputs(MachineInfo(), show, 0, 0, 0, 0, 720);
        Start();
        const std::string afterStart = testsupport::ReadBytes(Media());
        ui::Dialog& page = show == 1 ? static_cast<ui::Dialog&>(dlg->SpotVarnishPage()) : dlg->SpotWhitePage();
        page.Item<QAbstractButton>(show == 1 ? static_cast<int>(CDlgSpotV::IDC_MATTE)
                                             : static_cast<int>(CDlgSpotW::IDC_THREE_LAYERS))
            ->click();

        // Inside the page Esc and Enter do nothing.
        QTest::keyClick(&page, Qt::Key_Escape);
        QTest::keyClick(&page, Qt::Key_Return);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->Result(), -1);

        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(host.Get(MachineInfo(), "TintdeskApp", "Show"), std::to_string(show));
        EXPECT_EQ(testsupport::ReadBytes(Media()), afterStart);
        dlg->DestroyWindow();
        dlg.reset();
    }
}

TEST_F(TintdeskDialog, ShowThreeOrMoreShowsAnEmptyTabAndWritesNothing)
{
    for (int button : {D::IDC_SAVE, D::IDC_CANCEL}) {
        SCOPED_TRACE(button);
        host.WriteInputs(MachineInfo(), 3, 0, 0, 0, 0, 720);
        const std::string before = testsupport::ReadBytes(MachineInfo());
        Start();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->Tab()->count(), 0);
        Press(button);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(host.Get(MachineInfo(), "TintdeskApp", "Show"), "3");
        EXPECT_EQ(testsupport::ReadBytes(MachineInfo()), before);
        EXPECT_FALSE(fs::exists(Media()));
        dlg->DestroyWindow();
        dlg.reset();
    }
}

}  // namespace
