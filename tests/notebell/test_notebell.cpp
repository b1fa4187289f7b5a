// The job message popup driven through window messages, as the job host drives it.
#include "notebell/CTolvarNotebellDlg.h"
#include "platform/ui/UiThread.h"
#include "platform/winmsg.h"
#include "tests/support/FixedSize.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextFit.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

QString BuildDir() { return QString::fromLocal8Bit(std::getenv("TOLVAR_BUILD_DIR")); }

class NotebellTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("TOLVAR_WINMSG_DIR", (m_folder.path() / "winmsg").c_str(), 1); }
    void TearDown() override { unsetenv("TOLVAR_WINMSG_DIR"); }

    // Sends one message from another process, the `winmsg` tool, and waits for its answer while this
    // thread keeps the popup's event loop running.
    QString Send(int code, const QString& text = {}, bool withText = false)
    {
        QProcess sender;
        QStringList args{QStringLiteral("send"), QStringLiteral("Job Message"), QString::number(code)};
        if (withText)
            args << text;
        sender.start(BuildDir() + QStringLiteral("/platform/winmsg"), args);
        EXPECT_TRUE(ui::test::WaitUntil([&] { return sender.state() == QProcess::NotRunning; }, 20000));
        return QString::fromUtf8(sender.readAllStandardOutput()).trimmed();
    }

    // Starts the popup program and waits until its window takes messages.
    static bool StartPopup(QProcess& popup)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        popup.setProcessEnvironment(env);
        popup.start(BuildDir() + QStringLiteral("/notebell/tolvarnotebell"));
        return popup.waitForStarted() &&
               ui::test::WaitUntil([] { return platform::winmsg::FindWindow(u"Job Message"); }, 20000);
    }

    testsupport::TempFolder m_folder;
};

TEST_F(NotebellTest, TextCodesSetTheirFieldsAndTheRepeatLineFollowsCodes40And41)
{
    CTolvarNotebellDlg dlg;
    dlg.CreateModeless();
    ASSERT_TRUE(dlg.OwnsTitle());
    EXPECT_EQ(dlg.windowTitle(), "Job Message");
    EXPECT_TRUE(dlg.IsItemVisible(CTolvarNotebellDlg::IDC_REPEAT));

    EXPECT_EQ(Send(2, QStringLiteral("Poster A2 <b>bold</b>"), true), "0");
    EXPECT_EQ(dlg.GetDlgItemText(CTolvarNotebellDlg::IDC_JOB), "Poster A2 <b>bold</b>");
    EXPECT_EQ(dlg.Item<QLabel>(CTolvarNotebellDlg::IDC_JOB)->textFormat(), Qt::PlainText);

    EXPECT_EQ(Send(3, QStringLiteral("RIP 40%"), true), "0");
    EXPECT_EQ(dlg.GetDlgItemText(CTolvarNotebellDlg::IDC_PROCESSING), "RIP 40%");
    EXPECT_EQ(dlg.GetDlgItemText(CTolvarNotebellDlg::IDC_JOB), "Poster A2 <b>bold</b>");

    EXPECT_EQ(Send(40), "0");
    EXPECT_FALSE(dlg.IsItemVisible(CTolvarNotebellDlg::IDC_LABEL_REPEAT));
    EXPECT_FALSE(dlg.IsItemVisible(CTolvarNotebellDlg::IDC_REPEAT));

    EXPECT_EQ(Send(41, QStringLiteral("2/5"), true), "0");
    EXPECT_TRUE(dlg.IsItemVisible(CTolvarNotebellDlg::IDC_REPEAT));
    EXPECT_EQ(dlg.GetDlgItemText(CTolvarNotebellDlg::IDC_REPEAT), "2/5");
    EXPECT_EQ(dlg.GetDlgItemText(CTolvarNotebellDlg::IDC_JOB), "Poster A2 <b>bold</b>");

    // An unknown code and a text code without its text change nothing.
    EXPECT_EQ(Send(7, QStringLiteral("ignored"), true), "0");
    EXPECT_EQ(Send(2), "0");
    EXPECT_EQ(dlg.GetDlgItemText(CTolvarNotebellDlg::IDC_JOB), "Poster A2 <b>bold</b>");
    EXPECT_EQ(dlg.Result(), -1);
    dlg.DestroyWindow();
}

// 100 x 41 dialog units whichever lines show: hiding and showing the repeat line moves nothing, every label
// shows whole, and the window can be neither resized nor maximised. The popup's texts are fixed English
// texts, the same in every language.
TEST_F(NotebellTest, TheWindowKeepsItsSizeAndItsLabelsFit)
{
    CTolvarNotebellDlg dlg;
    dlg.CreateModeless();
    const QSize size = dlg.MapDialogUnits(100, 41);
    EXPECT_EQ(dlg.size(), size);
    dlg.SetDlgItemText(CTolvarNotebellDlg::IDC_JOB, QStringLiteral("Poster"));
    dlg.SetDlgItemText(CTolvarNotebellDlg::IDC_PROCESSING, QStringLiteral("RIP 40%"));
    dlg.SetDlgItemText(CTolvarNotebellDlg::IDC_REPEAT, QStringLiteral("2/5"));
    auto cuts = testsupport::FindCutTexts(dlg);
    EXPECT_TRUE(cuts.empty()) << testsupport::Describe(cuts).toStdString();
    const QPoint processing = dlg.GetDlgItem(CTolvarNotebellDlg::IDC_PROCESSING)->pos();

    for (int code : {40, 41}) {
        platform::winmsg::CopyData message;
        message.dwData = static_cast<std::uint64_t>(code);
        const std::u16string count = u"3/5";
        message.bytes = QByteArray(reinterpret_cast<const char*>(count.c_str()), (count.size() + 1) * 2);
        dlg.OnPopupCommand(message);
        testsupport::SettleLayout();
        EXPECT_EQ(dlg.size(), size) << code;
        EXPECT_EQ(dlg.GetDlgItem(CTolvarNotebellDlg::IDC_PROCESSING)->pos(), processing) << code;
        EXPECT_EQ(dlg.IsItemVisible(CTolvarNotebellDlg::IDC_REPEAT), code == 41);
    }
    cuts = testsupport::FindCutTexts(dlg);
    EXPECT_TRUE(cuts.empty()) << testsupport::Describe(cuts).toStdString();
    testsupport::ExpectKeepsItsSize(dlg);
    dlg.DestroyWindow();
}

TEST_F(NotebellTest, CodeZeroEndsTheProgramAndALaterMessageFindsNoWindow)
{
    QProcess popup;
    ASSERT_TRUE(StartPopup(popup));

    const std::u16string name = u"Job 1";
    const auto reply = platform::winmsg::SendCopyData(u"Job Message", 0, 2, name.c_str(), (name.size() + 1) * 2);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, 0);
    EXPECT_EQ(platform::winmsg::SendCopyData(u"Job Message", 0, 0, nullptr, 0), std::optional<std::int64_t>(0));
    ASSERT_TRUE(popup.waitForFinished(20000));
    EXPECT_EQ(popup.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(popup.exitCode(), 0);
    EXPECT_FALSE(platform::winmsg::FindWindow(u"Job Message"));
    EXPECT_EQ(Send(2, QStringLiteral("late"), true), "");
}

// Told to end, the popup ends as code 0 ends it: normally, with code 0, its window gone and its endpoint
// removed.
TEST_F(NotebellTest, SigtermAndSigintEndItCleanly)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess popup;
        ASSERT_TRUE(StartPopup(popup));

        ::kill(static_cast<pid_t>(popup.processId()), signal);
        ASSERT_TRUE(popup.waitForFinished(20000));
        EXPECT_EQ(popup.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(popup.exitCode(), 0);
        EXPECT_FALSE(platform::winmsg::FindWindow(u"Job Message"));
        EXPECT_TRUE(std::filesystem::is_empty(m_folder / "winmsg"));
    }
}

}  // namespace
