// The ink ID page: its lists, the three buttons' calls against the printer's cartridge memory, a value that
// is no number, and a printer that is not ready or not reachable.
#include "panel/pages/CDlgInkId.h"
#include "tests/support/PageFixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using pr880::MsgType;
using testsupport::Sequence;

class InkIdPageTest : public testsupport::PageFixture<CDlgInkId> {
protected:
    void Pick(int channel, int position, const QString& value)
    {
        Choose(CDlgInkId::IDC_CHANNEL, channel);
        Choose(CDlgInkId::IDC_POSITION, position);
        page->SetDlgItemText(CDlgInkId::IDC_VALUE, value);
    }
    // The engine call of the record's only cartridge request, as (channel, position, value, write).
    std::array<std::int32_t, 4> InkRequest()
    {
        for (const auto& request : Record())
            if (request.type == MsgType::InkEeprom || request.type == MsgType::ReadInkId)
                return request.ints;
        ADD_FAILURE() << "no cartridge request in " << Sequence(Record());
        return {};
    }
    bool LinkClosed()
    {
        return WaitFor([&] { return sim->Printer().ConnectionCount() == 0; });
    }
};

TEST_F(InkIdPageTest, ListsChannelsAndPositionsFromTheFirstAndPlainButtons)
{
    for (auto [id, count] : {std::pair{CDlgInkId::IDC_CHANNEL, 8}, std::pair{CDlgInkId::IDC_POSITION, 32}}) {
        ASSERT_EQ(page->GetCount(id), count) << id;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(page->GetLBText(id, i), QString::number(i)) << id;
        EXPECT_EQ(page->GetCurSel(id), 0) << id;
        EXPECT_FALSE(page->Item<QComboBox>(id)->isEditable()) << id;
    }
    EXPECT_EQ(Text(CDlgInkId::IDC_VALUE), "0");
    EXPECT_EQ(Text(CDlgInkId::IDC_LABEL_CHANNEL), "Channel :");
    EXPECT_EQ(Text(CDlgInkId::IDC_LABEL_POSITION), "Pos :");
    EXPECT_EQ(Text(CDlgInkId::IDC_LABEL_VALUE), "Value :");
    const std::pair<int, const char*> buttons[] = {{CDlgInkId::IDC_READ_EEPROM, "Read EEPROM"},
                                                   {CDlgInkId::IDC_WRITE_EEPROM, "Write EEPROM"},
                                                   {CDlgInkId::IDC_READ_INK_ID, "Read Ink ID"}};
    for (auto [id, caption] : buttons) {
        EXPECT_EQ(Text(id), caption);
        // The dialog's own push button, not a picture button.
        EXPECT_STREQ(page->GetDlgItem(id)->metaObject()->className(), "ui::PushButton") << id;
    }
    EXPECT_TRUE(Record().empty());
}

TEST_F(InkIdPageTest, EachButtonMakesItsOneCallWithTheChosenChannelAndPositionAndClosesTheLink)
{
    // Distinct channel, position and value, so a field in the wrong place shows.
    Pick(7, 31, QStringLiteral("255"));
    Press(CDlgInkId::IDC_WRITE_EEPROM);
    EXPECT_EQ(Sequence(Record()), "Hello InkEeprom");
    EXPECT_EQ(InkRequest(), (std::array<std::int32_t, 4>{7, 31, 255, 1}));
    EXPECT_EQ(sim->Model().InkMemory(7, 31), 255);
    EXPECT_EQ(sim->Model().InkMemory(7, 30), 0);
    EXPECT_EQ(page->OpenResult(), 0);
    EXPECT_TRUE(LinkClosed());

    // Read passes 0 as the value, whatever the field holds.
    sim->Model().ClearRecord();
    Pick(3, 17, QStringLiteral("200"));
    Press(CDlgInkId::IDC_READ_EEPROM);
    EXPECT_EQ(Sequence(Record()), "Hello InkEeprom");
    EXPECT_EQ(InkRequest(), (std::array<std::int32_t, 4>{3, 17, 0, 0}));
    EXPECT_TRUE(LinkClosed());

    sim->Model().ClearRecord();
    sim->Model().SetInkId(5, 4711);
    Pick(5, 9, QStringLiteral("1"));
    Press(CDlgInkId::IDC_READ_INK_ID);
    EXPECT_EQ(Sequence(Record()), "Hello InkId");
    EXPECT_EQ(InkRequest()[0], 5);
    EXPECT_TRUE(LinkClosed());
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
}

// The value is taken before the link is opened: a mistyped value never reaches the cartridge.
TEST_F(InkIdPageTest, AValueThatIsNoNumberShowsThePromptAndSendsNothing)
{
    sim->Model().SetInkMemory(2, 4, 77);
    for (int button : {CDlgInkId::IDC_WRITE_EEPROM, CDlgInkId::IDC_READ_EEPROM, CDlgInkId::IDC_READ_INK_ID}) {
        ui::test::ClearMessages();
        Pick(2, 4, QStringLiteral("25x"));
        Press(button);
        EXPECT_EQ(ui::test::LastMessage(), "Enter an integer.") << button;
    }
    EXPECT_EQ(Sequence(Record()), "");
    EXPECT_EQ(sim->Model().InkMemory(2, 4), 77);
}

TEST_F(InkIdPageTest, APrinterThatIsNotReadyStillGetsTheCallAndTheLinkIsClosed)
{
    printer::Switches notReady;
    notReady.notReady = true;
    sim->SetSwitches(notReady);
    Pick(6, 12, QStringLiteral("99"));
    Press(CDlgInkId::IDC_WRITE_EEPROM);
    EXPECT_EQ(Sequence(Record()), "Hello InkEeprom");
    EXPECT_EQ(InkRequest(), (std::array<std::int32_t, 4>{6, 12, 99, 1}));
    EXPECT_EQ(page->OpenResult(), 0);
    EXPECT_TRUE(LinkClosed());
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
}

TEST_F(InkIdPageTest, NoPrinterReachableMakesNoCall)
{
    sim->PointAtNothing();
    for (int button : {CDlgInkId::IDC_WRITE_EEPROM, CDlgInkId::IDC_READ_EEPROM, CDlgInkId::IDC_READ_INK_ID}) {
        Press(button);
        EXPECT_EQ(page->OpenResult(), -7) << button;
    }
    EXPECT_TRUE(Record().empty());
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
    EXPECT_EQ(page->PanelStatusPointer()->load(), StatusConnected);
}

}  // namespace
