// The handshake as the job host sees it: `inifile` processes write the host's inputs before the dialog
// opens and read its answer after it closed by OK, the close box or Esc.
#include "tests/markset/MarksetFixture.h"
#include "tests/support/Inifile.h"

#include <QTest>

namespace {

using D = CTolvarMarksetDlg;

class Handshake : public MarksetFixture {
protected:
    void Set(const char* key, const char* value) { host.Set(SettingsPath(), "ShowMarksetApp", key, value); }
    std::string Get(const char* key) const { return host.Get(SettingsPath(), "ShowMarksetApp", key); }

    // The host's inputs: pattern 2, 100 along X and 150 along Y, at 150.26 and 400; Show 1 while it runs.
    void HostWritesInputs()
    {
        Set("PatternNo", "2");
        Set("ImgW", "150");
        Set("ImgH", "100");
        Set("PosX", "150.26");
        Set("PosY", "400");
        Set("Show", "1");
    }

    // The build's inifile tool.
    const testsupport::Inifile host{QString::fromLocal8Bit(std::getenv("TOLVAR_BUILD_DIR")) +
                                    QStringLiteral("/platform/inifile")};
};

TEST_F(Handshake, OkAnswersWithThePositionAndShowZero)
{
    HostWritesInputs();
    D& d = NewDialog();
    Press(d, D::IDC_BTN_X_PLUS);
    Press(d, D::IDC_BTN_Y_MINUS);
    Press(d, ui::IDOK);
    EXPECT_EQ(Get("Show"), "0");
    EXPECT_EQ(Get("PosX"), "250.3");
    EXPECT_EQ(Get("PosY"), "250.0");
    EXPECT_EQ(Get("PatternNo"), "2");
    EXPECT_EQ(Get("ImgH"), "100");
}

TEST_F(Handshake, TheCloseBoxAnswersShowMinusOneAndKeepsTheHostsPosition)
{
    HostWritesInputs();
    D& d = NewDialog();
    Press(d, D::IDC_BTN_X_PLUS);
    d.close();
    EXPECT_EQ(Get("Show"), "-1");
    EXPECT_EQ(Get("PosX"), "150.26");
    EXPECT_EQ(Get("PosY"), "400");
}

TEST_F(Handshake, EscLeavesShowAsTheHostLeftIt)
{
    HostWritesInputs();
    D& d = NewDialog();
    Press(d, D::IDC_BTN_X_PLUS);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.Result(), ui::IDCANCEL);
    EXPECT_EQ(Get("Show"), "1");
    EXPECT_EQ(Get("PosX"), "150.26");
}

}  // namespace
