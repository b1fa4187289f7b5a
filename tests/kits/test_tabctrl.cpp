// The tab control and its pages: a page hears when its tab is shown or left, and Enter and Esc typed inside
// a page stay there, while the dialog around it keeps its own Enter and Esc.
#include "kits/CTabCtrlSSL.h"
#include "kits/CTabPageSSL.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Kind;

const ui::Template kHostTemplate{
    100,
    "Host",
    200,
    150,
    {
        {1000, Kind::Edit, "", 0, {0, 0}},
        {1001, Kind::Tab, "", 0, {1, 0}, 0, ui::make<CTabCtrlSSL>},
    },
};

const ui::Template kPageTemplate{
    200,
    "",
    180,
    100,
    {
        {2000, Kind::Edit, "", 0, {0, 0}},
        {2001, Kind::PushButton, "Go", 0, {0, 1}},
    },
};

// A page that writes down what it hears.
class Page : public CTabPageSSL {
public:
    Page(std::string name, std::vector<std::string>& heard)
        : CTabPageSSL(kPageTemplate), m_name(std::move(name)), m_heard(heard)
    {
        OnClicked(2001, [this] { m_heard.push_back(m_name + " go"); });
    }
    void OnShowWindow(bool show) override { m_heard.push_back(m_name + (show ? " shown" : " left")); }

private:
    std::string m_name;
    std::vector<std::string>& m_heard;
};

class TabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::test::EnableAutoAnswers();
        host.CreateModeless();
        tab = host.Item<CTabCtrlSSL>(1001);
        ASSERT_NE(tab, nullptr);
    }
    void TearDown() override { host.DestroyWindow(); }

    void Add(Page& page, const char* title, int index)
    {
        page.Create(&host);
        tab->AddTabPage(QString::fromLatin1(title), index, &page);
    }

    std::vector<std::string> heard;
    ui::Dialog host{kHostTemplate};
    CTabCtrlSSL* tab = nullptr;
    Page first{"first", heard};
    Page second{"second", heard};
    Page third{"third", heard};
};

TEST_F(TabCtrlTest, APageHearsWhenItsTabIsShownOrLeft)
{
    Add(first, "A", 0);
    Add(second, "B", 1);
    Add(third, "C", 2);
    // Adding shows the first page only.
    EXPECT_EQ(heard, (std::vector<std::string>{"first shown"}));

    heard.clear();
    tab->setCurrentIndex(2);
    tab->setCurrentIndex(1);
    tab->setCurrentIndex(1);  // the page already shown hears nothing more
    EXPECT_EQ(heard, (std::vector<std::string>{"first left", "third shown", "third left", "second shown"}));
}

TEST_F(TabCtrlTest, APageAddedBeforeTheFirstTabIsShownInItsPlace)
{
    Add(second, "B", 0);
    Add(first, "A", 0);
    EXPECT_EQ(tab->GetPage(0), &first);
    EXPECT_EQ(heard, (std::vector<std::string>{"second shown", "second left", "first shown"}));
}

TEST_F(TabCtrlTest, EnterAndEscInsideAPageStayThereWhileTheHostKeepsItsOwn)
{
    Add(first, "A", 0);
    heard.clear();
    auto* field = first.Item<QLineEdit>(2000);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(host.Result(), -1);
    EXPECT_EQ(first.Result(), -1);
    EXPECT_TRUE(heard.empty());

    // Enter on a focused push button of the page still presses it.
    auto* go = first.Item<QPushButton>(2001);
    go->setFocus();
    QTest::keyClick(go, Qt::Key_Return);
    EXPECT_EQ(heard, (std::vector<std::string>{"first go"}));
    EXPECT_EQ(host.Result(), -1);

    // The host's own field: Enter ends it with OK, and a second host ends with Cancel on Esc.
    host.Item<QLineEdit>(1000)->setFocus();
    QTest::keyClick(host.Item<QLineEdit>(1000), Qt::Key_Return);
    EXPECT_EQ(host.Result(), ui::IDOK);
    ui::Dialog other{kHostTemplate};
    other.CreateModeless();
    QTest::keyClick(other.Item<QLineEdit>(1000), Qt::Key_Escape);
    EXPECT_EQ(other.Result(), ui::IDCANCEL);
    other.DestroyWindow();
}

}  // namespace
