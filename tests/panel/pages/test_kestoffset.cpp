// The KEST offset page, as built for the day it is shown: the mark list from the preview folder, the picture
// of the chosen mark, the percentage and the mark stored by Save, the hidden offsets and the command 7 test
// print, and a page that was handed nothing.
#include "panel/pages/CDlgKestOffset.h"

#include "common/FooButton.h"
#include "kits/CGridListCtrlEx.h"
#include "platform/profile.h"
#include "platform/ui/UpDown.h"
#include "tests/support/PageFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Page = CDlgKestOffset;
using testsupport::Q;
using testsupport::Sequence;

std::u16string Get(const fs::path& file, const char16_t* key)
{
    return platform::profile::GetString(file, u"TintdeskV", key, u"<missing>");
}

class KestOffsetTest : public testsupport::PageFixture<Page> {
protected:
    void PrepareFolder() override
    {
        fs::create_directories(sim->UserData() / "MediaType");
        const fs::path preview = Preview();
        // Beside the installed Default.jpg and Braille/: two marks, and what is no mark preview.
        WritePicture(preview / "A.jpg", QSize(40, 30));
        WritePicture(preview / "B.JPG", QSize(20, 50));
        WritePicture(preview / "C.png", QSize(10, 10));
        WritePicture(preview / "D.jpeg", QSize(10, 10));
        fs::create_directory(preview / "Folder.jpg");
        for (const auto& [key, value] : stored)
            ASSERT_TRUE(platform::profile::WriteString(Media(), u"TintdeskV", key, value));
    }

    static void WritePicture(const fs::path& path, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(Q(path), "JPG"));
    }

    fs::path Preview() const { return sim->DataFolder() / "TestPattern" / "Varnish" / "Preview"; }
    fs::path Media() const { return sim->UserData() / "MediaType" / "Default.ini"; }
    CGridListCtrlEx& List() { return *page->Item<CGridListCtrlEx>(Page::IDC_MARK_LIST); }
    FooButton& Picture() { return *page->Item<FooButton>(Page::IDC_PICTURE); }
    // The size of the picture the button holds; empty without one.
    QSize PictureSize() { return Picture().HasFilePicture() ? Picture().FilePicture().GetSize() : QSize(); }
    QSize DefaultSize() { return QImage(Q(Preview() / "Default.jpg")).size(); }

    std::vector<std::pair<const char16_t*, const char16_t*>> stored;
};

class StoredKestOffsetTest : public KestOffsetTest {
protected:
    StoredKestOffsetTest() { stored = {{u"OverCoat", u"900"}, {u"MarkName", u"B"}}; }
};

// The page as the main dialog leaves it: neither its folder nor the status word.
class BareKestOffsetTest : public KestOffsetTest {
protected:
    void HandOver(Page&) override {}
    void Connect(Page&) override {}
};

TEST_F(KestOffsetTest, TheTemplateHoldsEveryControlWithTheHiddenOnesHidden)
{
    const std::set<int> hidden = {1047, 1049, 1046, 1048, 1050, 1055, 1056, 1021, 1051, 1053, 1052, 1054, 1022};
    for (int id :
         {1146, 1148, 1150, 1149, 1077, 1047, 1049, 1046, 1048, 1050, 1055, 1056, 1021, 1051, 1053, 1052, 1054, 1022}) {
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
        EXPECT_EQ(page->IsItemVisible(id), !hidden.count(id)) << id;
    }
    EXPECT_EQ(page->GetDlgItem(Page::IDC_STATUS), nullptr);
    EXPECT_FALSE(page->IsItemEnabled(Page::IDC_PICTURE));
    for (int id : {Page::IDC_OFFSET_X, Page::IDC_OFFSET_Y}) {
        const auto* edit = page->Item<QLineEdit>(id);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(edit->text(), "0");
    }
    for (int spin : {Page::IDC_SPIN_X, Page::IDC_SPIN_Y}) {
        EXPECT_EQ(page->Item<ui::UpDown>(spin)->Lower(), -100);
        EXPECT_EQ(page->Item<ui::UpDown>(spin)->Upper(), 100);
    }
    for (const auto& [id, caption] : {std::pair{1077, "Save"}, {1047, "Test Print"}}) {
        const auto* button = page->Item<FooButton>(id);
        EXPECT_EQ(button->toolTip(), caption);
        EXPECT_EQ(button->GetButtonKind(), FooButton::KindFlat);
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_EQ(List().GetColumnCount(), 1);
    EXPECT_EQ(List().headerItem()->text(0), "Mark Name");
    EXPECT_EQ(List().GetExtendedStyle(), CGridListCtrlEx::LVS_EX_GRIDLINES | CGridListCtrlEx::LVS_EX_HEADERDRAGDROP |
                                             CGridListCtrlEx::LVS_EX_FULLROWSELECT);
    QStringList percentages;
    for (int i = 0; i < page->GetCount(Page::IDC_OVER_COAT); ++i)
        percentages << page->GetLBText(Page::IDC_OVER_COAT, i);
    EXPECT_EQ(percentages, QStringList({"100", "200", "300", "400", "500", "600", "700", "800", "900"}));
    EXPECT_FALSE(page->Item<QComboBox>(Page::IDC_OVER_COAT)->isEditable());
}

// ---- the marks

// The list holds the folder's JPG files in any case, each by its name before the extension; other kinds,
// folders and the subfolder are left out. The defaults are written back; "Default.tif" names no row.
TEST_F(KestOffsetTest, TheMarkListHoldsThePreviewsAndTheDefaultsSelectNoMark)
{
    ASSERT_TRUE(fs::is_directory(Preview() / "Braille"));
    EXPECT_EQ(page->MarkNames(), QStringList({"A", "B", "Default"}));
    ASSERT_EQ(List().GetItemCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(List().GetItemText(row, 0), page->MarkNames()[row]);
    EXPECT_EQ(Get(Media(), u"OverCoat"), u"200");
    EXPECT_EQ(Get(Media(), u"MarkName"), u"Default.tif");
    EXPECT_EQ(page->GetCurSel(Page::IDC_OVER_COAT), 1);
    EXPECT_EQ(page->SelectedRow(), -1);
    EXPECT_EQ(List().GetNextItem(-1, CGridListCtrlEx::LVNI_SELECTED), -1);
    EXPECT_FALSE(Picture().HasFilePicture());

    // A row chosen shows its preview (found whatever the case of its extension); no row shows Default.jpg.
    List().SetItemState(1, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(page->SelectedRow(), 1);
    EXPECT_EQ(PictureSize(), QSize(20, 50));
    EXPECT_FALSE(Picture().GetTextFlag());
    EXPECT_EQ(Picture().GetButtonKind(), FooButton::KindFrameless);
    List().SetItemState(0, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(PictureSize(), QSize(40, 30));
    List().SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(page->SelectedRow(), -1);
    EXPECT_EQ(PictureSize(), DefaultSize());

    // Save with no row stores an empty mark name.
    Press(Page::IDC_SAVE);
    EXPECT_EQ(Get(Media(), u"OverCoat"), u"200");
    EXPECT_EQ(Get(Media(), u"MarkName"), u"");
}

TEST_F(StoredKestOffsetTest, TheStoredMarkIsSelectedWithItsPictureAndSaveStoresTheChoice)
{
    EXPECT_EQ(page->GetCurSel(Page::IDC_OVER_COAT), 8);
    EXPECT_EQ(page->SelectedRow(), 1);
    EXPECT_EQ(List().GetNextItem(-1, CGridListCtrlEx::LVNI_SELECTED), 1);
    EXPECT_EQ(PictureSize(), QSize(20, 50));

    Choose(Page::IDC_OVER_COAT, 2);
    List().SetItemState(0, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    Press(Page::IDC_SAVE);
    EXPECT_EQ(Get(Media(), u"OverCoat"), u"300");
    EXPECT_EQ(Get(Media(), u"MarkName"), u"A");

    // The stored name is compared as it stands, case and all.
    ASSERT_TRUE(platform::profile::WriteString(Media(), u"TintdeskV", u"MarkName", u"b"));
    auto second = SecondPage();
    EXPECT_EQ(second->SelectedRow(), -1);
    EXPECT_EQ(second->GetCurSel(Page::IDC_OVER_COAT), 2);
    second->DestroyWindow();
}

// ---- the hidden offsets and the test print

TEST_F(KestOffsetTest, TheHiddenOffsetsStepByATenthWithinAHundred)
{
    struct Case {
        int spin, field;
        const char* before;
        int delta;
        const char* after;
    };
    const Case cases[] = {
        {1052, 1051, "99.95", 1, "100"},
        {1052, 1051, "-100", -1, "-100"},
        {1054, 1053, "2.5", 1, "2.6"},
        {1054, 1053, "0.05", -1, "-0.05"},
    };
    for (const Case& c : cases) {
        page->SetDlgItemText(c.field, c.before);
        page->Item<ui::UpDown>(c.spin)->Step(c.delta);
        EXPECT_EQ(Text(c.field), c.after) << c.before;
    }
    EXPECT_EQ(Text(Page::IDC_OFFSET_X), "-100") << "each spin steps its own offset";
}

TEST_F(KestOffsetTest, TheTestPrintSendsCommandSeven)
{
    Run(Page::IDC_TEST_PRINT);
    const auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Run");
    EXPECT_EQ(record[1].ints[0], Page::kTestPrintCommand);
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(page->LinkResult(), 0);

    sim->PointAtNothing();
    sim->Model().ClearRecord();
    SetStatus(StatusConnected);
    Run(Page::IDC_TEST_PRINT);
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(page->LinkResult(), -7);
}

// As the main dialog leaves the page: no folder, no status word. It lists no marks, reads and writes no
// file, and its test print runs without touching the status word.
TEST_F(BareKestOffsetTest, APageHandedNothingTouchesNoFileAndNoStatus)
{
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(page->GetCurSel(Page::IDC_OVER_COAT), 1);
    Choose(Page::IDC_OVER_COAT, 4);
    Press(Page::IDC_SAVE);
    EXPECT_FALSE(fs::exists(Media()));
    Run(Page::IDC_TEST_PRINT);
    EXPECT_EQ(Sequence(Record()), "Hello Run");
    EXPECT_EQ(status.load(), StatusConnected);
}

}  // namespace
