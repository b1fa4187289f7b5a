// The dialog layer's smaller services: edit alignment, a track bar's page step, choosing a combo entry as
// the user does, what the message-box hook records and the boxes as shown, opening a document, a push
// button's size for its caption, and a window of one size.
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TestInput.h"
#include "tests/support/FixedSize.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QSlider>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace ui;

const Template kTemplate{
    300,
    "Controls",
    200,
    100,
    {
        {1000, Kind::Edit, "", 0, {0, 0}},
        {1001, Kind::Edit, "", CenterText, {0, 1}},
        {1002, Kind::Edit, "", RightText | ReadOnly, {0, 2}},
        {1003, Kind::TrackBar, "", 0, {1, 0}},
        {1004, Kind::DropDownList, "", 0, {1, 1}},
        {1005, Kind::DropDown, "", 0, {1, 2}},
        {1006, Kind::Label, "", 0, {2, 0}},
    },
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnableAutoAnswers();
        test::ClearMessages();
        d.CreateModeless();
    }
    void TearDown() override { d.DestroyWindow(); }

    Dialog d{kTemplate};
};

TEST_F(ControlsTest, EditsAreAlignedByTheirFlags)
{
    const auto horizontal = [&](int id) { return d.Item<QLineEdit>(id)->alignment() & Qt::AlignHorizontal_Mask; };
    EXPECT_EQ(horizontal(1000), Qt::AlignLeft);
    EXPECT_EQ(horizontal(1001), Qt::AlignHCenter);
    EXPECT_EQ(horizontal(1002), Qt::AlignRight);
    EXPECT_TRUE(d.Item<QLineEdit>(1002)->isReadOnly());
}

TEST_F(ControlsTest, PageUpAndDownMoveATrackBarByItsPageSize)
{
    int scrolls = 0;
    d.OnCommand(1003, Notify::Scroll, [&] { ++scrolls; });
    d.SetRange(1003, 0, 50);
    d.SetPos(1003, 10);
    d.SetPageSize(1003, 7);
    auto* slider = d.Item<QSlider>(1003);
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(d.GetPos(1003), 17);
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_PageDown);
    EXPECT_EQ(d.GetPos(1003), 3);
    EXPECT_EQ(scrolls, 3);
}

TEST_F(ControlsTest, ChoosingAComboEntryAsTheUserDoesRaisesTheSelectionChange)
{
    std::vector<int> seen;  // the selection each handler call found
    d.OnCommand(1004, Notify::SelChange, [&] { seen.push_back(d.GetCurSel(1004)); });
    d.OnCommand(1005, Notify::SelChange, [&] { seen.push_back(100 + d.GetCurSel(1005)); });
    for (const char* text : {"a", "b", "c"}) {
        d.AddString(1004, QString::fromLatin1(text));
        d.AddString(1005, QString::fromLatin1(text));
    }
    d.SetCurSel(1004, 1);  // the program's own change raises nothing
    EXPECT_TRUE(seen.empty());

    EXPECT_TRUE(test::ChooseComboEntry(d, 1004, 2));
    EXPECT_TRUE(test::ChooseComboEntry(d, 1005, 0));
    EXPECT_EQ(seen, (std::vector<int>{2, 100}));
    EXPECT_EQ(d.GetDlgItemText(1005), "a");

    // What a user could not choose changes nothing.
    EXPECT_FALSE(test::ChooseComboEntry(d, 1004, 3));
    EXPECT_FALSE(test::ChooseComboEntry(d, 1004, -1));
    EXPECT_FALSE(test::ChooseComboEntry(d, 1000, 0));
    d.EnableItem(1004, false);
    EXPECT_FALSE(test::ChooseComboEntry(d, 1004, 0));
    EXPECT_EQ(d.GetCurSel(1004), 2);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ControlsTest, TheMessageBoxHookRecordsTextCaptionAndType)
{
    MessageBox(&d, QStringLiteral("Write parameters?"), QStringLiteral("Backup"), MB_YESNO | MB_ICONQUESTION);
    AfxMessageBox(QStringLiteral("Done"));
    MessageBox(nullptr, QStringLiteral("Stop?"), {}, MB_OKCANCEL | MB_ICONWARNING);
    const QString program = QApplication::applicationName();
    ASSERT_FALSE(program.isEmpty());
    const QList<test::ShownBox> expected{{"Write parameters?", "Backup", MB_YESNO | MB_ICONQUESTION},
                                         {"Done", program, MB_OK},
                                         {"Stop?", program, MB_OKCANCEL | MB_ICONWARNING}};
    EXPECT_EQ(test::ShownBoxes(), expected);
    EXPECT_EQ(test::LastBox(), expected.back());
    EXPECT_EQ(test::ShownMessages(), QStringList({"Write parameters?", "Done", "Stop?"}));
    test::ClearMessages();
    EXPECT_TRUE(test::ShownBoxes().isEmpty());
    EXPECT_EQ(test::LastBox(), test::ShownBox{});
}

TEST_F(ControlsTest, OpeningADocumentIsRecordedInsteadOfStartingAViewer)
{
    test::ClearOpenedDocuments();
    EXPECT_TRUE(ShellOpen(QStringLiteral("/data/Install Manual.pdf")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("/data/second.pdf")));
    EXPECT_EQ(test::OpenedDocuments(), QStringList({"/data/Install Manual.pdf", "/data/second.pdf"}));
    test::ClearOpenedDocuments();
    EXPECT_TRUE(test::OpenedDocuments().isEmpty());
}

// An up-down and its field are drawn as one spin box: the arrows' frame on the field's rows and no rounded
// corner at the seam, with the field focused, and when a larger font makes the field taller; hidden, the
// up-down leaves the field's own corners.
TEST(UpDownLooks, ItAndItsFieldAreDrawnAsOneSpinBox)
{
    const Template spin{104, "Spin", 120, 40, {{2030, Kind::Edit, "", 0, {0, 0}}, {2031, Kind::UpDown, "", 0, {0, 1}}}};
    Dialog d(spin);
    d.CreateModeless();
    testsupport::SettleLayout();
    const auto expectJoined = [&](const char* what) {
        const auto unjoined = testsupport::FindUnjoinedUpDowns(d);
        EXPECT_TRUE(unjoined.empty()) << what << "\n" << testsupport::Describe(unjoined).toStdString();
    };
    expectJoined("as built");
    QWidget* field = d.GetDlgItem(2030);
    field->setFocus();
    testsupport::SettleLayout();
    ASSERT_TRUE(field->hasFocus());
    expectJoined("the field focused");
    QFont larger = field->font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    field->setFont(larger);
    testsupport::SettleLayout();
    expectJoined("a larger font");

    d.ShowItem(2031, false);
    testsupport::SettleLayout();
    const QImage shown = d.grab().toImage();
    const QRect f = field->geometry();
    EXPECT_EQ(shown.pixel(f.right(), f.top()), shown.pixel(f.right(), f.top() - 1)) << "the field's own corner";
    d.DestroyWindow();
}

// A window that asked for a maximise button and then for no sizing border gets none: one size, and nothing
// for the window manager to maximise.
TEST(FixedSizeWindow, KeepsItsSizeAndAsksForNoMaximiseButton)
{
    Dialog window(kTemplate);
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window.SetFixedSizeWindow(true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    window.CreateModeless();
    testsupport::ExpectKeepsItsSize(window);
    window.DestroyWindow();
}

// A desktop style that puts its icons on a dialog's standard buttons.
class IconsOnButtons : public QProxyStyle {
public:
    IconsOnButtons() : QProxyStyle(QStringLiteral("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons ? 1 : QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// A box as it was shown.
struct Seen {
    QMessageBox::Icon icon;
    int width;
    QString caption;
    bool buttonIcons;
};

TEST_F(ControlsTest, AMessageBoxShowsItsCaptionWholeAndTheIconItsCallGivesIt)
{
    QApplication::setStyle(new IconsOnButtons);
    std::vector<Seen> seen;
    test::InspectShownBoxes([&](QMessageBox& box) {
        bool icons = false;
        for (QAbstractButton* button : box.buttons())
            icons = icons || !button->icon().isNull();
        seen.push_back({box.icon(), box.width(), box.windowTitle(), icons});
    });
    // The framework's call: the exclamation mark where none is named for OK and OK/Cancel, the question mark
    // for Yes/No; a named icon stays. A plain box shows only the icon it names.
    AfxMessageBox(QStringLiteral("OK"));
    AfxMessageBox(QStringLiteral("Save?"), MB_OKCANCEL);
    AfxMessageBox(QStringLiteral("Delete?"), MB_YESNO);
    AfxMessageBox(QStringLiteral("Cannot load"), MB_ICONERROR);
    MessageBox(&d, QStringLiteral("Out of range"), QString(), MB_OK);
    MessageBox(&d, QStringLiteral("Limit"), QStringLiteral("Warning"), MB_ICONWARNING | MB_OK);
    test::InspectShownBoxes({});
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QMessageBox::Icon icons[] = {QMessageBox::Warning,  QMessageBox::Warning, QMessageBox::Question,
                                       QMessageBox::Critical, QMessageBox::NoIcon,  QMessageBox::Warning};
    ASSERT_EQ(seen.size(), std::size(icons));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].icon, icons[i]);
        EXPECT_FALSE(seen[i].buttonIcons);
        EXPECT_GE(seen[i].width, TitleBarWidth(seen[i].caption));
    }
    // What is recorded is what the call asked for.
    EXPECT_EQ(test::ShownBoxes().front().type, MB_OK);
    // A short box is wider than its text needs: the caption sets its width.
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(TitleBarWidth(QApplication::applicationName()),
              QFontMetrics(bold).horizontalAdvance(QApplication::applicationName()) + 100);
}

// A style whose button margin is wide enough that the caption with its margins, not the style's own size,
// sets a button's width.
class WideMargins : public QProxyStyle {
public:
    explicit WideMargins(int margin) : QProxyStyle(QStringLiteral("Fusion")), m_margin(margin) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return metric == PM_ButtonMargin ? m_margin : QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_margin;
};

TEST(PushButtonSize, FollowsItsCaptionItsFontAndItsStyle)
{
    auto narrow = std::make_unique<WideMargins>(40);
    auto wide = std::make_unique<WideMargins>(65);
    PushButton button;
    button.setStyle(narrow.get());
    const auto captionWidth = [&] { return button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width(); };

    // Asked again and again, as a layout asks, the size stays; each change is measured anew.
    button.setText(QStringLiteral("Read"));
    const int read = button.sizeHint().width();
    EXPECT_EQ(button.sizeHint().width(), read);
    const int readCaption = captionWidth();
    button.setText(QStringLiteral("Write &parameters to machine"));
    EXPECT_EQ(button.sizeHint().width() - read, captionWidth() - readCaption) << "a new caption";

    const int before = button.sizeHint().width();
    const int beforeCaption = captionWidth();
    QFont font = button.font();
    font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 30);
    button.setFont(font);
    ASSERT_GT(captionWidth(), beforeCaption);
    EXPECT_EQ(button.sizeHint().width() - before, captionWidth() - beforeCaption) << "a new font";

    const int inNarrow = button.sizeHint().width();
    button.setStyle(wide.get());
    EXPECT_EQ(button.sizeHint().width() - inNarrow, 2 * (65 - 40)) << "a new style";
    button.setStyle(nullptr);
}

}  // namespace
