// The ink use and job cost page: the ink use and prices it reads, the cost, Read (prices written, ink use
// read again, the print time from the printer with its log line), and what it does when a price is no
// number or the printer is not ready.
#include "common/FooButton.h"
#include "panel/pages/CDlgJobInkUse.h"
#include "platform/profile.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/PageFixture.h"
#include "tests/support/TempFolder.h"

#include <QLineEdit>
#include <QTest>

#include <optional>

namespace {

namespace fs = std::filesystem;
using testsupport::Q;
using testsupport::Sequence;

// The ink settings as another program writes them: 8-bit text, distinct values per channel.
const std::string kInkFile =
    "[JobInkUse]\r\nCh0=1.5\r\nCh1=2.25\r\nCh2=3.125\r\nCh3=4.0625\r\nCh4=5.5\r\nCh5=6.75\r\n"
    "[JobInkPrice]\r\nCh0=100.04\r\nCh1=200\r\nCh2=300\r\nCh3=400\r\nCh4=500.06\r\nCh5=600\r\n";

class JobInkUsePageTest : public testsupport::PageFixture<CDlgJobInkUse> {
protected:
    void PrepareFolder() override
    {
        if (inkFile)
            testsupport::WriteBytes(InkFile(), *inkFile);
    }
    fs::path InkFile() const { return sim->UserData() / "MachineInk.ini"; }
    std::u16string Get(const char16_t* section, const char16_t* key)
    {
        return platform::profile::GetString(InkFile(), section, key, u"<missing>");
    }
    void Set(const char16_t* section, const char16_t* key, const char16_t* value)
    {
        ASSERT_TRUE(platform::profile::WriteString(InkFile(), section, key, value));
    }
    std::vector<std::string> InkFields()
    {
        std::vector<std::string> fields;
        for (int id = CDlgJobInkUse::IDC_INK_K; id <= CDlgJobInkUse::IDC_INK_W; ++id)
            fields.push_back(Text(id));
        return fields;
    }
    // The price fields of K, C, M, Y, V, W.
    std::vector<std::string> PriceFields()
    {
        std::vector<std::string> fields;
        for (int id : {1181, 1182, 1183, 1184, 1179, 1180})
            fields.push_back(Text(id));
        return fields;
    }
    void Read()
    {
        Press(CDlgJobInkUse::IDC_READ);
        WaitIdle();
    }
    bool LinkClosed()
    {
        return WaitFor([&] { return sim->Printer().ConnectionCount() == 0; });
    }

    std::optional<std::string> inkFile = kInkFile;
};

TEST_F(JobInkUsePageTest, ShowsTheInkUseThePricesToOneDecimalAndTheCostAndWritesNothing)
{
    EXPECT_EQ(InkFields(),
              (std::vector<std::string>{"1.50000", "2.25000", "3.12500", "4.06250", "5.50000", "6.75000"}));
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_INK_ALL), "23.18750");
    // K, C, M, Y, V, W: the stored 100.04 and 500.06 held to one decimal.
    EXPECT_EQ(PriceFields(), (std::vector<std::string>{"100", "200", "300", "400", "500.1", "600"}));
    // 0.1 x 1.5 + 0.2 x 2.25 + 0.3 x 3.125 + 0.4 x 4.0625 + 0.5001 x 5.5 + 0.6 x 6.75 = 9.96305
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_JOB_COST), "9.96");
    EXPECT_EQ(testsupport::ReadBytes(InkFile()), kInkFile);
    EXPECT_TRUE(Record().empty());
}

class JobInkUseSomeKeysTest : public JobInkUsePageTest {
protected:
    JobInkUseSomeKeysTest() { inkFile = "[JobInkUse]\r\nCh0=12.5\r\nCh1=7.25\r\n"; }
};

TEST_F(JobInkUseSomeKeysTest, MissingInkUseIsZeroAndMissingPricesAreAThousand)
{
    EXPECT_EQ(InkFields(),
              (std::vector<std::string>{"12.50000", "7.25000", "0.00000", "0.00000", "0.00000", "0.00000"}));
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_INK_ALL), "19.75000");
    EXPECT_EQ(PriceFields(), std::vector<std::string>(6, "1000"));
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_JOB_COST), "19.75");
    EXPECT_EQ(Get(u"JobInkPrice", u"Ch0"), u"<missing>");
}

class JobInkUseNoFileTest : public JobInkUsePageTest {
protected:
    JobInkUseNoFileTest() { inkFile.reset(); }
};

TEST_F(JobInkUseNoFileTest, WithoutTheFileEverythingIsZeroAndTheFirstReadWritesTheSixPrices)
{
    EXPECT_EQ(InkFields(), std::vector<std::string>(6, "0.00000"));
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_JOB_COST), "0");
    EXPECT_FALSE(fs::exists(InkFile()));
    Read();
    for (const char16_t* key : {u"Ch0", u"Ch1", u"Ch2", u"Ch3", u"Ch4", u"Ch5"})
        EXPECT_EQ(Get(u"JobInkPrice", key), u"1000.0");
    EXPECT_EQ(Get(u"JobInkUse", u"Ch0"), u"<missing>");
}

TEST_F(JobInkUsePageTest, LabelsAndTheReadButtonInTheOperatorsLanguage)
{
    CDlgJobInkUse german;
    german.SetProgramFolder(Q(sim->ProgramFolder()), 1);
    german.CreateModeless();
    EXPECT_EQ(german.GetDlgItemText(CDlgJobInkUse::IDC_LABEL_CC), "ml:");
    EXPECT_EQ(german.GetDlgItemText(CDlgJobInkUse::IDC_LABEL_PRICE), "Preis / L:");
    EXPECT_EQ(german.GetDlgItemText(CDlgJobInkUse::IDC_LABEL_PRINT_TIME), "Druckzeit:");
    const auto* read = german.Item<FooButton>(CDlgJobInkUse::IDC_READ);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(), "Read");
    EXPECT_EQ(read->toolTip(), "Lesen");
    EXPECT_EQ(read->GetButtonKind(), FooButton::KindFlat);
    for (int id = CDlgJobInkUse::IDC_INK_K; id <= CDlgJobInkUse::IDC_PRINT_TIME; ++id)
        EXPECT_TRUE(german.Item<QLineEdit>(id)->isReadOnly()) << id;
    for (int id : CDlgJobInkUse::kPriceIds)
        EXPECT_FALSE(german.Item<QLineEdit>(id)->isReadOnly()) << id;
    EXPECT_TRUE(german.Item<QLineEdit>(CDlgJobInkUse::IDC_JOB_COST)->isReadOnly());
    german.DestroyWindow();
}

class JobInkUseReadTest : public JobInkUsePageTest {
protected:
    JobInkUseReadTest() { inkFile = "[JobInkUse]\r\nCh0=1000\r\n"; }
};

// Read writes the prices to one decimal, reads the ink use again and costs the prices as typed; the
// printer's print time is shown and logged.
TEST_F(JobInkUseReadTest, ReadStoresThePricesReadsTheInkUseAgainAndShowsAndLogsThePrintTime)
{
    testsupport::LogRecorder viewer;
    ASSERT_TRUE(viewer.IsOpen());
    sim->Model().SetJobPrintTime(5, 7, 9);
    Set(u"JobInkUse", u"Ch1", u"2");
    page->SetDlgItemText(CDlgJobInkUse::IDC_PRICE_K, QStringLiteral("1234.56"));
    Read();

    EXPECT_EQ(Get(u"JobInkPrice", u"Ch0"), u"1234.6");
    for (const char16_t* key : {u"Ch1", u"Ch2", u"Ch3", u"Ch4", u"Ch5"})
        EXPECT_EQ(Get(u"JobInkPrice", key), u"1000.0");
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_INK_C), "2.00000");
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_INK_ALL), "1002.00000");
    // 1.23456 x 1000 + 1 x 2, where the stored 1234.6 would give 1236.60.
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_JOB_COST), "1236.56");
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRICE_K), "1234.56");

    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRINT_TIME), "05 : 07 : 09");
    ASSERT_TRUE(viewer.WaitForLines(1));
    EXPECT_EQ(viewer.Messages(), QStringList{"05 : 07 : 09"});
    EXPECT_EQ(Sequence(Record()), "Hello PrintTime");
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_EQ(page->OpenResult(), 0);
    EXPECT_TRUE(LinkClosed());

    sim->Model().SetJobPrintTime(123, 4, 5);
    SetStatus(status.load());
    Read();
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRINT_TIME), "123 : 04 : 05");

    // The next start shows the price as stored.
    CDlgJobInkUse next;
    next.SetProgramFolder(Q(sim->ProgramFolder()), 0);
    next.CreateModeless();
    EXPECT_EQ(next.GetDlgItemText(CDlgJobInkUse::IDC_PRICE_K), "1234.6");
    EXPECT_EQ(next.GetDlgItemText(CDlgJobInkUse::IDC_JOB_COST), "1236.6");
    next.DestroyWindow();
}

TEST_F(JobInkUsePageTest, APriceThatIsNoNumberEndsReadWithNothingWrittenAndNothingAsked)
{
    page->SetDlgItemText(CDlgJobInkUse::IDC_PRICE_M, QStringLiteral("3OO"));
    Press(CDlgJobInkUse::IDC_READ);
    EXPECT_EQ(ui::test::LastMessage(), "Enter a number.");
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_EQ(testsupport::ReadBytes(InkFile()), kInkFile);
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(status.load(), StatusConnected);
}

// A printer that is not ready ends the job at once with 48 and the print time as it was; the link the
// printer holds for it is let go. None reachable: nothing is asked.
TEST_F(JobInkUsePageTest, APrinterThatIsNotReadyLeavesThePrintTimeAsItWas)
{
    testsupport::LogRecorder viewer;
    page->SetDlgItemText(CDlgJobInkUse::IDC_PRINT_TIME, QStringLiteral("01 : 02 : 03"));
    printer::Switches notReady;
    notReady.notReady = true;
    sim->SetSwitches(notReady);
    Read();
    EXPECT_EQ(Sequence(Record()), "Hello");
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_EQ(page->OpenResult(), 0);
    EXPECT_TRUE(LinkClosed());

    sim->Model().ClearRecord();
    sim->PointAtNothing();
    SetStatus(status.load());
    Read();
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRINT_TIME), "01 : 02 : 03");
    EXPECT_TRUE(viewer.Messages().isEmpty());
}

// A price write that the file refuses says so, as the print settings page's Save does; the cost and the
// print time are still read. Once the file takes the prices again, Read says nothing.
TEST_F(JobInkUsePageTest, APriceWriteThatFailsSaysSo)
{
    fs::permissions(InkFile(), fs::perms::owner_write, fs::perm_options::remove);
    sim->Model().SetJobPrintTime(1, 2, 3);
    page->SetDlgItemText(CDlgJobInkUse::IDC_PRICE_C, QStringLiteral("250.5"));
    Read();
    EXPECT_EQ(ui::test::ShownMessages(), QStringList{"Save fail"});
    EXPECT_EQ(testsupport::ReadBytes(InkFile()), kInkFile);
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRICE_C), "250.5");
    // 0.1 x 1.5 + 0.2505 x 2.25 + 0.3 x 3.125 + 0.4 x 4.0625 + 0.5001 x 5.5 + 0.6 x 6.75 = 10.076675
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_JOB_COST), "10.08");
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRINT_TIME), "01 : 02 : 03");

    fs::permissions(InkFile(), fs::perms::owner_write, fs::perm_options::add);
    ui::test::ClearMessages();
    SetStatus(status.load());
    Read();
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
    EXPECT_EQ(Get(u"JobInkPrice", u"Ch1"), u"250.5");
}

// A second press while the print time is being read (held at the printer) starts no second worker: one read
// reaches the printer and its worker lets the link go.
TEST_F(JobInkUsePageTest, OnePrintTimeReadAtATime)
{
    sim->Model().SetJobPrintTime(4, 5, 6);
    sim->SetSwitches({.lateType = pr880::MsgType::JobPrintTime, .lateNth = 1, .lateMs = 2000});
    Press(CDlgJobInkUse::IDC_READ);
    ASSERT_TRUE(WaitFor([&] { return testsupport::CountOf(Record(), pr880::MsgType::JobPrintTime) == 1; }));
    EXPECT_EQ(status.load(), StatusParamJobBusy);
    Press(CDlgJobInkUse::IDC_READ);
    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello PrintTime");
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRINT_TIME), "04 : 05 : 06");
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_EQ(page->OpenResult(), 0);
    EXPECT_TRUE(LinkClosed());

    // Once it ended, Read starts the next one.
    sim->SetSwitches({});
    sim->Model().ClearRecord();
    SetStatus(status.load());
    Read();
    EXPECT_EQ(Sequence(Record()), "Hello PrintTime");
}

// The status word is shared: another page's command that ends enables Read again while this page's read
// still waits on the printer. A price typed then and Read pressed reach the file and the cost at once; the
// held read stays the only one and shows its print time.
TEST_F(JobInkUsePageTest, AReadPressDuringAHeldPrintTimeReadStoresAndCostsThePricesTyped)
{
    sim->Model().SetJobPrintTime(4, 5, 6);
    sim->SetSwitches({.lateType = pr880::MsgType::JobPrintTime, .lateNth = 1, .lateMs = 3000});
    Press(CDlgJobInkUse::IDC_READ);
    ASSERT_TRUE(WaitFor([&] { return testsupport::CountOf(Record(), pr880::MsgType::JobPrintTime) == 1; }));
    SetStatus(StatusParamJobBusy);
    EXPECT_FALSE(page->IsItemEnabled(CDlgJobInkUse::IDC_READ));
    SetStatus(StatusCommandDone);

    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* price = page->Item<QLineEdit>(CDlgJobInkUse::IDC_PRICE_C);
    price->setFocus();
    ASSERT_TRUE(price->hasFocus());
    QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(price, QStringLiteral("250.5"));
    ASSERT_TRUE(page->WorkersRunning()) << "the print-time read ended before the press";
    Press(CDlgJobInkUse::IDC_READ);
    EXPECT_EQ(Get(u"JobInkPrice", u"Ch1"), u"250.5");
    // 0.1 x 1.5 + 0.2505 x 2.25 + 0.3 x 3.125 + 0.4 x 4.0625 + 0.5001 x 5.5 + 0.6 x 6.75 = 10.076675
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_JOB_COST), "10.08");
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRICE_C), "250.5");

    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello PrintTime");
    EXPECT_EQ(Text(CDlgJobInkUse::IDC_PRINT_TIME), "04 : 05 : 06");
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_TRUE(LinkClosed());
}

TEST_F(JobInkUsePageTest, ReadIsDisabledWhileAParameterJobRuns)
{
    SetStatus(StatusParamJobBusy);
    EXPECT_FALSE(page->IsItemEnabled(CDlgJobInkUse::IDC_READ));
    SetStatus(StatusParamJobDone);
    EXPECT_TRUE(page->IsItemEnabled(CDlgJobInkUse::IDC_READ));
}

}  // namespace
