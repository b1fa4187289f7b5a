// The mark maker's dialog: the size rules between the percent and pixel fields, the suggestions, rotation
// and inversion, the refusals before the worker starts, loading with the buttons it locks, the letterboxed
// preview, and Create Pattern end to end into a temporary data folder.
#include "common/FooButton.h"
#include "glazer/CDlgGlazor.h"
#include "glazer/CTolvarGlazerApp.h"
#include "glazer/CvvImage.h"
#include "glazer/PreviewFrame.h"
#include "kits/BCMenu.h"
#include "platform/codepage.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UpDown.h"
#include "tests/support/ControlPlaces.h"
#include "tests/support/FixedSize.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextFit.h"

#include <QImage>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using D = CDlgGlazor;

// Each test gets a fresh temporary folder that holds the TestPattern/Varnish/Mark and Preview
// folders, and TOLVAR_PROGRAM_FOLDER points at it, so every file the dialog writes can be listed
// and read back. Dialogs made by NewDialog live until TearDown.
class GlazerDialog : public ::testing::Test {
protected:
    // Auto answers let a click that opens a message box or a file dialog return without a user.
    // The recorded messages start empty, so ShownMessages and LastMessage only see what this test
    // caused.
    void SetUp() override
    {
        ui::test::EnableAutoAnswers();
        ui::test::ClearMessages();
        CTolvarGlazerApp::RegisterBitmaps();
        // Both output folders exist before any dialog is made; the refusal test counts exactly
        // these two entries under Varnish.
        fs::create_directories(m_folder / "TestPattern/Varnish/Mark");
        fs::create_directories(m_folder / "TestPattern/Varnish/Preview");
        // The last argument 1 overwrites any value already in the environment.
        setenv("TOLVAR_PROGRAM_FOLDER", m_folder.path().c_str(), 1);
    }
    // Dialogs are destroyed while TOLVAR_PROGRAM_FOLDER still names the temporary folder. The code
    // page is reset because one test sets CP1252, and that setting would otherwise carry into
    // later tests.
    void TearDown() override
    {
        for (auto& d : m_dialogs)
            d->DestroyWindow();
        unsetenv("TOLVAR_PROGRAM_FOLDER");
        platform::codepage::SetAnsiCodePageForTests("");
    }

    // Each dialog sits behind a unique_ptr, so the returned reference stays valid when the vector
    // grows; the size-rule test makes one dialog per case.
    D& NewDialog()
    {
        m_dialogs.push_back(std::make_unique<D>());
        // Modeless, so the test keeps control and drives the dialog while its window is up.
        m_dialogs.back()->CreateModeless();
        return *m_dialogs.back();
    }

    // A picture file: dark writing (a filled block) on white, so Otsu gives two levels.
    fs::path Picture(const std::string& name, int width, int height)
    {
        cv::Mat m(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
        // The block starts a quarter in from the left and the top and covers half of each side.
        // std::max keeps it at least one pixel: a width of 1 would give width / 2 = 0, while the
        // 10 x 4000 picture gets a block 5 pixels wide.
        m(cv::Rect(width / 4, height / 4, std::max(1, width / 2), std::max(1, height / 2))).setTo(cv::Scalar(0, 0, 0));
        // PNG bytes whatever the name says (a name without an extension too).
        std::vector<uchar> png;
        cv::imencode(".png", m, png);
        const fs::path file = m_folder / name;
        testsupport::WriteBytes(file, std::string(png.begin(), png.end()));
        return file;
    }

    // Presses Add Image with `file` chosen and waits for the worker.
    static void Load(D& d, const fs::path& file)
    {
        // The name is queued before the click, because the click opens the file dialog and this
        // name comes back as its answer.
        ui::test::SetNextFileName(QString::fromStdString(file.string()));
        d.Button(D::IDC_BTN_ADD_IMAGE)->click();
        // A failed ASSERT_TRUE inside a helper only leaves the helper; the calling test goes on
        // and its later checks still run.
        ASSERT_TRUE(ui::test::WaitUntil([&] { return !d.WorkersRunning(); }));
    }

    // QTest sends a press and a release at the button's centre, where other calls use click() on
    // the button directly.
    static void Click(D& d, int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }

    // Returns names only, in whatever order the directory gives them, so the lists compared below
    // hold at most one name.
    static std::vector<fs::path> Files(const fs::path& folder)
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            files.push_back(e.path().filename());
        return files;
    }

    testsupport::TempFolder m_folder;
    std::vector<std::unique_ptr<D>> m_dialogs;
};

// One edit of a field: type `text` into `id`, step up-down `id` by `delta`, or press Set.
struct Edit {
    // `what` has no default value; the three makers below always set it, so build an Edit through
    // them.
    enum { Type, Step, Set } what;
    int id = 0;
    const char* text = "";
    int delta = 0;
};

Edit Type(int id, const char* text) { return {Edit::Type, id, text, 0}; }
Edit Step(int id, int delta) { return {Edit::Step, id, "", delta}; }
// Set needs no target: id, text and delta keep their defaults, and the loop ignores them.
Edit PressSet() { return {Edit::Set}; }

// Field ids as the cases use them: 1006 and 1012 are width and height percent, 1007 and 1019 width
// and height pixels, and 1008 and 1023 the suggestions. 1018, 1020, 1011 and 1013 are the up-downs
// on 1007, 1019, 1006 and 1012.
TEST_F(GlazerDialog, SizeRulesBetweenPercentAndPixelFields)
{
    struct Case {
        const char* name;
        bool proportional;
        std::vector<Edit> edits;
        std::map<int, const char*> fields;
    };
    // Worked example, proportional, 333 into width pixels: 333 / 1000 gives 33.300% for both
    // percents, and 500 x 0.333 = 166.5 shows as 167 pixels high. The suggestions round up to
    // multiples of eight, 336 and 168. A percent typed into one field is copied as typed, "50",
    // into the other, while one worked out from pixels gets three decimals and a % sign.
    const Case cases[] = {
        {"loaded",
         false,
         {},
         {{1006, "100.000%"}, {1012, "100.000%"}, {1007, "1000"}, {1019, "500"}, {1008, "1000"}, {1023, "504"}}},
        {"proportional: 50 into width %",
         true,
         {Type(1006, "50")},
         {{1007, "500"}, {1012, "50"}, {1019, "250"}, {1008, "504"}, {1023, "256"}}},
        {"proportional: 50 into height %", true, {Type(1012, "50")}, {{1019, "250"}, {1006, "50"}, {1007, "500"}}},
        {"proportional: 333 into width px",
         true,
         {Type(1007, "333")},
         {{1006, "33.300%"}, {1012, "33.300%"}, {1019, "167"}, {1008, "336"}, {1023, "168"}}},
        {"proportional: 250 into height px",
         true,
         {Type(1019, "250")},
         {{1012, "50.000%"}, {1006, "50.000%"}, {1007, "500"}}},
        {"one side: 50 into width %",
         false,
         {Type(1006, "50")},
         {{1007, "500"}, {1012, "100.000%"}, {1019, "500"}, {1023, "504"}}},
        {"one side: 333 into width px",
         false,
         {Type(1007, "333")},
         {{1006, "33.300%"}, {1012, "100.000%"}, {1019, "500"}}},
        {"one side: 250 into height px",
         false,
         {Type(1019, "250")},
         {{1012, "50.000%"}, {1006, "100.000%"}, {1007, "1000"}}},
        {"pixel 1 stepped down stays 1", false, {Type(1007, "1"), Step(1018, -1)}, {{1007, "1"}, {1006, "0.100%"}}},
        {"pixel stepped up", true, {Step(1020, +1)}, {{1019, "501"}, {1012, "100.200%"}, {1007, "1002"}}},
        {"1.500% stepped down", false, {Type(1006, "1.500%"), Step(1011, -1)}, {{1006, "1.000%"}, {1007, "10"}}},
        {"0.5% stepped down stops at 1", false, {Type(1012, "0.5"), Step(1013, -1)}, {{1012, "1.000%"}, {1019, "5"}}},
        {"percent stepped up", true, {Step(1011, +1)}, {{1006, "101.000%"}, {1007, "1010"}, {1019, "505"}}},
        {"Set, one side", false, {PressSet()}, {{1007, "1000"}, {1019, "504"}, {1006, "100.000%"}, {1012, "100.800%"}}},
        {"Set, proportional: the height wins", true, {PressSet()}, {{1019, "504"}, {1012, "100.800%"}, {1007, "1008"}}},
        {"a number too large for a size", true, {Type(1006, "1e300")}, {{1007, "2147483647"}}},
    };
    // The 1000 x 500 picture suggests 1000 x 504. Set on one side takes both, so the height
    // becomes 504 / 500 = 100.800%. Proportional, the height's 504 wins and the width follows at
    // 1008.
    const fs::path picture = Picture("wide.png", 1000, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D& d = NewDialog();
        Load(d, picture);
        // Proportional is set after Load, so every case loads the same way and only the edits see
        // the checkbox.
        d.CheckDlgButton(D::IDC_CHK_PROPORTIONAL, c.proportional ? 1 : 0);
        // Steps move percents by whole units, 1.500% down to 1.000%, and stop at 1.000%. A pixel
        // field stops at 1, which is 0.100% of 1000. 1e300 ends at 2147483647, the largest int.
        for (const Edit& e : c.edits) {
            // Setting the text stands for typing: the expected changes follow with no focus change
            // and no Enter key.
            if (e.what == Edit::Type)
                d.SetDlgItemText(e.id, QString::fromUtf8(e.text));
            else if (e.what == Edit::Step)
                d.Item<ui::UpDown>(e.id)->Step(e.delta);
            else
                d.Item<QPushButton>(D::IDC_BTN_SET)->click();
        }
        // Fields a case leaves out are not checked.
        for (const auto& [id, text] : c.fields)
            EXPECT_EQ(d.GetDlgItemText(id).toStdString(), text) << "field " << id;
        // No case may raise a message box, 1e300 included.
        EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
    }
}

// The fields at their widest: a picture 124 pixels wide made 20000 pixels wide, proportionally. The
// dialog's texts are fixed English texts, the same in every language. "Suggestion" stands over its fields
// and the up-down controls against theirs.
TEST_F(GlazerDialog, EveryTextFitsItsControlWithTheWidestValues)
{
    D& d = NewDialog();
    Load(d, Picture("tiny.png", 124, 50));
    d.CheckDlgButton(D::IDC_CHK_PROPORTIONAL, 1);
    // 20000 / 124 = 161.29032..., shown as 16129.032% in both percent fields. 20000 is already a
    // multiple of eight, so it is its own suggestion.
    d.SetDlgItemText(D::IDC_EDT_IMG_W_PIXEL, QStringLiteral("20000"));
    ASSERT_EQ(d.GetDlgItemText(D::IDC_EDT_IMG_W_PERCENT), "16129.032%");
    ASSERT_EQ(d.GetDlgItemText(D::IDC_EDT_IMG_H_PERCENT), "16129.032%");
    ASSERT_EQ(d.GetDlgItemText(D::IDC_EDT_SUGGEST_W), "20000");
    // Each check returns the controls that break its rule, and Describe turns them into the
    // failure text.
    const auto cuts = testsupport::FindCutTexts(d);
    EXPECT_TRUE(cuts.empty()) << testsupport::Describe(cuts).toStdString();
    const auto faces = testsupport::FindOffPaletteButtons(d);
    EXPECT_TRUE(faces.empty()) << testsupport::Describe(faces).toStdString();
    // Create Pattern without a mark name: the dialog's message box shows the tool's name whole.
    d.SetDlgItemText(D::IDC_EDT_MARK_NAME, QString());
    // Counts the message boxes the click opens; exactly one is expected, the refusal for the empty
    // name.
    int boxes = 0;
    const auto narrow = testsupport::FindNarrowMessageBoxes([&] { d.Button(D::IDC_BTN_CREATE_PATTERN)->click(); },
                                                            QStringLiteral("TolvarGlazer"), boxes);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(narrow.empty()) << testsupport::Describe(narrow).toStdString();
    const auto headers = testsupport::FindOffCentreHeaders(d);
    EXPECT_TRUE(headers.empty()) << testsupport::Describe(headers).toStdString();
    const auto upDowns = testsupport::FindDetachedUpDowns(d);
    EXPECT_TRUE(upDowns.empty()) << testsupport::Describe(upDowns).toStdString();
    const auto spins = testsupport::FindUnjoinedUpDowns(d);
    EXPECT_TRUE(spins.empty()) << testsupport::Describe(spins).toStdString();
    const auto oversized = testsupport::FindOversizedControls(d);
    EXPECT_TRUE(oversized.empty()) << testsupport::Describe(oversized).toStdString();
    const auto uneven = testsupport::FindUnevenRows(d);
    EXPECT_TRUE(uneven.empty()) << testsupport::Describe(uneven).toStdString();
}

// The top rows each of one height, their buttons as wide as the preview under them, the mark name field as
// wide as the file name; the Job size box's rows share its height, with no empty band under the last.
TEST_F(GlazerDialog, EveryRowHasOneHeight)
{
    D& d = NewDialog();
    // Measured with no picture loaded, after SettleLayout.
    testsupport::SettleLayout();
    const auto place = [&](int id) { return testsupport::PlaceIn(d, *d.GetDlgItem(id)); };
    for (const auto& [button, beside] : {std::pair{D::IDC_BTN_ADD_IMAGE, D::IDC_STC_FILE_NAME},
                                         std::pair{D::IDC_BTN_MARK_NAME, D::IDC_EDT_MARK_NAME}}) {
        EXPECT_EQ(place(button).top(), place(beside).top()) << button;
        EXPECT_EQ(place(button).height(), place(beside).height()) << button;
        EXPECT_EQ(place(button).width(), place(D::IDC_PREVIEW).width()) << button;
    }
    // The mark name field runs under the whole file name, as long names need.
    EXPECT_EQ(place(D::IDC_EDT_MARK_NAME).left(), place(D::IDC_STC_FILE_NAME).left());
    EXPECT_EQ(place(D::IDC_EDT_MARK_NAME).right(), place(D::IDC_STC_FILE_NAME).right());
    // Under Set no more than the gap between two rows and the box's own margin.
    const QRect box = place(D::IDC_GRP_JOB_SIZE);
    // QRect::bottom() is top() + height() - 1, so rowGap is the free space between the rows plus
    // one: rows with 6 pixels between them give 7.
    const int rowGap = place(D::IDC_EDT_IMG_H_PIXEL).top() - place(D::IDC_EDT_IMG_W_PIXEL).bottom();
    const int margin = d.GetDlgItem(D::IDC_GRP_JOB_SIZE)->layout()->contentsMargins().bottom();
    // Example: a rowGap of 7 and a bottom margin of 9 allow at most 7 + 9 + 2 = 18 between the
    // bottom of Set and the bottom of the box.
    EXPECT_LE(box.bottom() - place(D::IDC_BTN_SET).bottom(), rowGap + margin + 2)
        << "no empty band under Proportional and Set";
}

// A caption bar with the window menu, the close box and the minimise box, and no sizing border: the window
// is at least the template's size and keeps the size it is shown at.
TEST_F(GlazerDialog, TheWindowHasItsBoxesAndKeepsItsSize)
{
    D& d = NewDialog();
    EXPECT_EQ(d.windowTitle(), "TolvarGlazer");
    const Qt::WindowFlags flags = d.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    // The template size 311 x 166 is in dialog units, mapped to pixels by the dialog; the window
    // may come out larger but never smaller.
    const QSize templateSize = d.MapDialogUnits(311, 166);
    EXPECT_GE(d.width(), templateSize.width());
    EXPECT_GE(d.height(), templateSize.height());
    testsupport::ExpectKeepsItsSize(d);
}

TEST_F(GlazerDialog, SuggestPixelSizeIsTheNextMultipleOfEight)
{
    D& d = NewDialog();
    const std::pair<int, const char*> cases[] = {{1, "8"}, {8, "8"}, {9, "16"}, {500, "504"}, {1000, "1000"}, {0, "0"}};
    for (const auto& [value, expected] : cases) {
        // Index 0 fills the width suggestion and 1 the height. The height gets value + 8, which
        // moves the result up by exactly eight: 9 + 8 = 17 rounds to 24 = 16 + 8. So one table
        // serves both fields and shows they don't disturb each other. 0 stays 0, while 1 goes up
        // to 8.
        d.SuggestPixelSize(value, 0);
        d.SuggestPixelSize(value + 8, 1);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_EDT_SUGGEST_W).toStdString(), expected) << value;
        EXPECT_EQ(d.GetDlgItemText(D::IDC_EDT_SUGGEST_H).toInt(), QString::fromUtf8(expected).toInt() + 8) << value;
    }
}

TEST_F(GlazerDialog, RotationChoiceSetsTheAngleAndRsPicture)
{
    D& d = NewDialog();
    Load(d, Picture("wide.png", 40, 20));
    std::vector<unsigned> items;
    bool pictures = true;
    unsigned answer = 0;
    // Stands in for the popup. It gets the built menu, records each item id and whether every item
    // has a picture, and returns `answer` as the chosen command. `items` is cleared on each call,
    // so it ends as the last menu; `pictures` stays false once any item lacks one.
    d.SetRotateMenuChooser([&](BCMenu& menu, const QPoint&) {
        items.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            items.push_back(menu.GetMenuItemID(i));
            pictures = pictures && !menu.GetMenuItemPicture(menu.GetMenuItemID(i)).isNull();
        }
        return answer;
    });
    const struct {
        unsigned command;
        double angle;
        int picture;
    } cases[] = {{D::ID_ROTATE_90, 90, 131}, {D::ID_ROTATE_180, 180, 132}, {D::ID_ROTATE_270, 270, 134},
                 {D::ID_ROTATE_0, 0, 130},   {D::ID_ROTATE_270, 270, 134}, {0, 0, 130}};
    // Each case clicks R once. The angle follows the command, and the button's picture follows the
    // angle: 130, 131, 132 and 134 for 0, 90, 180 and 270. 270 comes twice, so choosing the
    // current angle again keeps it, and an answer of 0 after 270 ends at angle 0 and picture 130.
    for (const auto& c : cases) {
        answer = c.command;
        Click(d, D::IDC_BTN_ROTATE);
        EXPECT_EQ(d.GetAngle(), c.angle) << c.command;
        EXPECT_EQ(d.Button(D::IDC_BTN_ROTATE)->GetResourcePictureId(), c.picture) << c.command;
    }
    EXPECT_EQ(items, (std::vector<unsigned>{32779, 32775, 32776, 32777}));
    EXPECT_TRUE(pictures);

    // A new picture turns the angle back to 0.
    answer = D::ID_ROTATE_90;
    // The angle is set to 90 first, so the reset to 0 by the next load can be seen.
    Click(d, D::IDC_BTN_ROTATE);
    Load(d, Picture("other.png", 20, 40));
    EXPECT_EQ(d.GetAngle(), 0);
    EXPECT_EQ(d.Button(D::IDC_BTN_ROTATE)->GetResourcePictureId(), 130);
}

TEST_F(GlazerDialog, InvertTogglesWithTheButtonAndSurvivesANewPicture)
{
    D& d = NewDialog();
    // Invert stays off until a picture is loaded.
    EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_INVERT));
    Load(d, Picture("wide.png", 40, 20));
    Click(d, D::IDC_BTN_INVERT);
    EXPECT_EQ(d.GetImgInvert(), 1);
    // The toggle shows on the button face as well as in GetImgInvert.
    EXPECT_TRUE(d.Button(D::IDC_BTN_INVERT)->IsButtonDown());
    Load(d, Picture("other.png", 20, 40));
    // Unlike the angle, inversion is kept across a new picture.
    EXPECT_EQ(d.GetImgInvert(), 1);
    Click(d, D::IDC_BTN_INVERT);
    EXPECT_EQ(d.GetImgInvert(), 0);
}

TEST_F(GlazerDialog, LoadingLocksAddImageAndFillsNameFieldsAndPreview)
{
    D& d = NewDialog();
    EXPECT_TRUE(d.IsItemEnabled(D::IDC_BTN_ADD_IMAGE));
    EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_ROTATE));
    EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_CREATE_PATTERN));

    // Cancelling the file dialog changes nothing but keeps R and Create Pattern off.
    ui::test::SetNextFileName(QString());
    d.Button(D::IDC_BTN_ADD_IMAGE)->click();
    // No worker starts, so no wait is needed.
    EXPECT_FALSE(d.WorkersRunning());
    // The filter offers nine patterns, All Files first and JPEG 2000 last.
    EXPECT_EQ(ui::FileDialog::ParseFilter(ui::test::LastFileDialogFilter()).size(), 9);
    EXPECT_EQ(ui::FileDialog::ParseFilter(ui::test::LastFileDialogFilter()).front(), "All Files(*.*)");
    EXPECT_EQ(ui::FileDialog::ParseFilter(ui::test::LastFileDialogFilter()).back(), "JPEG 2000 image(*.jp2)");

    // The dotted name shows that the mark name drops only the last extension: "poster.v2.png"
    // gives "poster.v2".
    ui::test::SetNextFileName(QString::fromStdString(Picture("poster.v2.png", 1000, 500).string()));
    d.Button(D::IDC_BTN_ADD_IMAGE)->click();
    // Until the worker is done no second load, rotation or mark can start.
    EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_ADD_IMAGE));
    EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_ROTATE));
    EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_CREATE_PATTERN));
    ASSERT_TRUE(ui::test::WaitUntil([&] { return !d.WorkersRunning(); }));
    // Invert comes on as well, though it was off before the load.
    for (int id : {D::IDC_BTN_ADD_IMAGE, D::IDC_BTN_ROTATE, D::IDC_BTN_INVERT, D::IDC_BTN_CREATE_PATTERN})
        EXPECT_TRUE(d.IsItemEnabled(id)) << id;
    EXPECT_EQ(d.GetDlgItemText(D::IDC_STC_FILE_NAME), "poster.v2.png");
    EXPECT_EQ(d.GetDlgItemText(D::IDC_EDT_MARK_NAME), "poster.v2");
    EXPECT_EQ(d.IsPictureLoaded(), 1);

    // The preview fits the frame, full width with equal black bands above and below.
    PreviewFrame* frame = d.Preview();
    // ClientRect is the area the picture is fitted into.
    const QRect client = frame->ClientRect();
    const cv::Mat& small = frame->Picture().GetImage();
    // The 1000 x 500 picture fills the client width, so the preview has half as many rows, within
    // one pixel of rounding.
    EXPECT_NEAR(small.cols, client.width(), 1);
    EXPECT_NEAR(small.rows, client.width() / 2, 1);
    const QImage shown = frame->grab().toImage();
    // Each band is (height - rows) / 2 tall, so a quarter of the leftover below the top is the
    // middle of the top band. A client 200 high with 100 rows leaves bands of 50, so the middle is
    // at top + 25.
    const int bandMid = client.top() + (client.height() - small.rows) / 4;
    EXPECT_EQ(shown.pixelColor(client.center().x(), bandMid), QColor(Qt::black));
    // Two pixels in from the left the picture's white margin shows, because the block starts a
    // quarter of the width in.
    EXPECT_EQ(shown.pixelColor(client.left() + 2, client.center().y()), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(client.center()), QColor(Qt::black));  // the dark block in the middle
    // The same distance measured up from the bottom, bottom - (bandMid - top), lands in the middle
    // of the lower band.
    EXPECT_EQ(shown.pixelColor(client.center().x(), client.bottom() - bandMid + client.top()), QColor(Qt::black));
}

TEST_F(GlazerDialog, AVeryTallPictureMakesASmallPreview)
{
    D& d = NewDialog();
    // Fitted to the client height, 10 x 4000 would be 10 x height / 4000 wide, under one pixel for
    // any height below 400. The checks make sure the preview keeps at least one column.
    Load(d, Picture("tall.png", 10, 4000));
    const QRect client = d.Preview()->ClientRect();
    const cv::Mat& small = d.Preview()->Picture().GetImage();
    EXPECT_NEAR(small.rows, client.height(), 1);
    EXPECT_GE(small.cols, 1);
    EXPECT_LE(small.cols, client.width());
    // The size fields show the picture's own 4000 rows, not the preview's height.
    EXPECT_EQ(d.GetDlgItemText(D::IDC_EDT_IMG_H_PIXEL), "4000");
}

// A FIFO or a device is refused at once with what it is, and never read: a load that waited on the FIFO's
// writer would keep the worker, and the dialog's close with it, waiting for ever.
TEST_F(GlazerDialog, LoadFailureKeepsFieldsAndLeavesRAndCreatePatternOff)
{
    D& d = NewDialog();
    // A good load comes first, so each failure can be checked against the fields and width it must
    // leave alone.
    Load(d, Picture("wide.png", 1000, 500));
    testsupport::WriteBytes(m_folder / "broken.png", "not a picture");
    const fs::path fifo = m_folder / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const QString loadError = QStringLiteral("Error loading source image!");
    // Only the FIFO and the device add a second line that names the path and its kind; a missing
    // or undecodable file gets the bare message.
    const std::pair<fs::path, QString> cases[] = {
        {m_folder / "missing.png", loadError},
        {m_folder / "broken.png", loadError},
        {fifo, loadError + "\n" + QString::fromStdString(fifo.string()) + " is a FIFO, not a picture file."},
        {"/dev/zero", loadError + "\n/dev/zero is a character device, not a picture file."},
    };
    for (const auto& [bad, message] : cases) {
        SCOPED_TRACE(bad.string());
        // Cleared for each case, so LastMessage belongs to this case.
        ui::test::ClearMessages();
        ui::test::SetNextFileName(QString::fromStdString(bad.string()));
        d.Button(D::IDC_BTN_ADD_IMAGE)->click();
        // A bounded wait, because a load that blocked on the FIFO would never finish by itself.
        if (!ui::test::WaitUntil([&] { return !d.WorkersRunning(); }, 5000)) {
            ADD_FAILURE() << "not refused at once";
            // Let a load that opened the FIFO go: a writer comes and goes.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            ASSERT_TRUE(ui::test::WaitUntil([&] { return !d.WorkersRunning(); }));
        }
        EXPECT_EQ(ui::test::LastMessage().toStdString(), message.toStdString());
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_ROTATE));
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_BTN_CREATE_PATTERN));
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_BTN_ADD_IMAGE));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_EDT_IMG_W_PIXEL), "1000");
        // The earlier picture stays loaded after every refusal.
        EXPECT_EQ(d.PictureWidth(), 1000);
    }
}

// The picture is read again for the mark: one swapped since for a file whose header the decoder refuses
// (more pixels than it takes) is a picture that cannot be loaded, and nothing is written.
TEST_F(GlazerDialog, PictureSwappedBeforeCreatePatternForAHeaderTooLarge)
{
    D& d = NewDialog();
    const fs::path picture = Picture("logo.png", 64, 32);
    Load(d, picture);
    // The file is overwritten after the load with a binary PGM header claiming 100000 x 100000
    // pixels. The bytes read again for the mark are then no longer the loaded picture.
    testsupport::WriteBytes(picture, "P5\n100000 100000\n255\n");
    Click(d, D::IDC_BTN_CREATE_PATTERN);
    ASSERT_TRUE(ui::test::WaitUntil([&] { return !d.WorkersRunning(); }));
    EXPECT_EQ(ui::test::LastMessage().toStdString(), "Error loading source image!");
    // Only one message box: the failed second read adds no other.
    EXPECT_EQ(ui::test::ShownMessages().size(), 1);
    // The buttons come back after this failure, unlike a failed Add Image, which leaves R and
    // Create Pattern off.
    for (int id : {D::IDC_BTN_ADD_IMAGE, D::IDC_BTN_ROTATE, D::IDC_BTN_INVERT, D::IDC_BTN_CREATE_PATTERN})
        EXPECT_TRUE(d.IsItemEnabled(id)) << id;
    // Both output folders stay empty, so no partial mark or preview is left.
    EXPECT_TRUE(Files(m_folder / "TestPattern/Varnish/Mark").empty());
    EXPECT_TRUE(Files(m_folder / "TestPattern/Varnish/Preview").empty());
}

TEST_F(GlazerDialog, CreatePatternRefusesNameAndSizeBeforeTheWorkerStarts)
{
    struct Case {
        const char* name;
        const char* width;
        const char* message;
    };
    // An empty name gets its own prompt. A slash, a backslash, a tab, "." or ".." gets the
    // bad-name text, and a width of 0 or -3 gets the bad-size text. Each bad name comes with a
    // valid width and each bad width with a valid name, so each case tests one rule.
    const Case cases[] = {
        {"", "1000", "Please input mark name"}, {"a/b", "1000", glazer::kBadNameText},
        {"..", "1000", glazer::kBadNameText},   {".", "1000", glazer::kBadNameText},
        {"a\\b", "1000", glazer::kBadNameText}, {"tab\tname", "1000", glazer::kBadNameText},
        {"fine", "0", glazer::kBadSizeText},    {"fine", "-3", glazer::kBadSizeText},
    };
    D& d = NewDialog();
    Load(d, Picture("nodot", 1000, 500));
    EXPECT_EQ(d.GetDlgItemText(D::IDC_EDT_MARK_NAME), "");  // a file name without a dot gives no name
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" / ") + c.width);
        ui::test::ClearMessages();
        d.SetDlgItemText(D::IDC_EDT_MARK_NAME, QString::fromUtf8(c.name));
        d.SetDlgItemText(D::IDC_EDT_IMG_W_PIXEL, QString::fromUtf8(c.width));
        // No wait follows the click: the refusal and its message are already there when the click
        // returns.
        Click(d, D::IDC_BTN_CREATE_PATTERN);
        EXPECT_EQ(ui::test::LastMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(d.WorkersRunning());
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_BTN_CREATE_PATTERN));
    }
    EXPECT_TRUE(Files(m_folder / "TestPattern/Varnish/Mark").empty());
    EXPECT_TRUE(Files(m_folder / "TestPattern/Varnish/Preview").empty());
    // Varnish still holds just Mark and Preview, so no name like "a/b" or ".." made a file or
    // folder there.
    EXPECT_TRUE(Files(m_folder / "TestPattern/Varnish").size() == 2u);
}

TEST_F(GlazerDialog, CreatePatternWritesTheMarkTurnedAndGivesTheButtonsBack)
{
    D& d = NewDialog();
    Load(d, Picture("logo.png", 1000, 500));
    // The chooser always answers 90, so one click on R turns the picture a quarter.
    d.SetRotateMenuChooser([](BCMenu&, const QPoint&) { return unsigned(D::ID_ROTATE_90); });
    Click(d, D::IDC_BTN_ROTATE);
    Click(d, D::IDC_BTN_INVERT);
    // Proportional is set first, so the 10 typed next sets the height to 10% as well.
    d.CheckDlgButton(D::IDC_CHK_PROPORTIONAL, 1);
    d.SetDlgItemText(D::IDC_EDT_IMG_W_PERCENT, QStringLiteral("10"));  // 100 x 50

    Click(d, D::IDC_BTN_CREATE_PATTERN);
    // Checked straight after the click: all four buttons stay locked while the worker writes the
    // mark.
    for (int id : {D::IDC_BTN_ADD_IMAGE, D::IDC_BTN_ROTATE, D::IDC_BTN_INVERT, D::IDC_BTN_CREATE_PATTERN})
        EXPECT_FALSE(d.IsItemEnabled(id)) << id;
    ASSERT_TRUE(ui::test::WaitUntil([&] { return !d.WorkersRunning(); }));
    for (int id : {D::IDC_BTN_ADD_IMAGE, D::IDC_BTN_ROTATE, D::IDC_BTN_INVERT, D::IDC_BTN_CREATE_PATTERN})
        EXPECT_TRUE(d.IsItemEnabled(id)) << id;
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty()) << ui::test::LastMessage().toStdString();

    // The files take the mark name, here "logo" filled in from logo.png, with .tif in Mark and
    // .jpg in Preview.
    const fs::path tiffPath = m_folder / "TestPattern/Varnish/Mark/logo.tif";
    TIFF* tif = TIFFOpen(tiffPath.c_str(), "r");
    // ASSERT, so the reads below never get a null TIFF.
    ASSERT_NE(tif, nullptr);
    std::uint32_t width = 0, length = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    // TIFFScanlineSize gives the bytes in one row; only row 0 is read, and its first byte covers
    // the first pixels of the top row.
    std::vector<std::uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
    TIFFReadScanline(tif, row.data(), 0);
    TIFFClose(tif);
    EXPECT_EQ(width, 50u);  // turned a quarter: the 100 x 50 mark stands upright
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(row[0], 0xFF);  // the white margin, inverted, becomes 1 bits

    const cv::Mat preview =
        cv::imread((m_folder / "TestPattern/Varnish/Preview/logo.jpg").string(), cv::IMREAD_UNCHANGED);
    // The JPEG preview has the same turned size and one channel.
    EXPECT_EQ(preview.cols, 50);
    EXPECT_EQ(preview.rows, 100);
    EXPECT_EQ(preview.channels(), 1);
}

// The Radiance HDR decoder returns colour when grey levels are asked: such a picture, once accepted, makes
// its mark like any other.
TEST_F(GlazerDialog, AnHdrPictureAcceptedMakesItsMark)
{
    cv::Mat picture(30, 40, CV_32FC3, cv::Scalar(1, 1, 1));
    picture.colRange(0, 20).setTo(cv::Scalar(0, 0, 0));
    const fs::path file = m_folder / "sky.hdr";
    // cv::imwrite picks the Radiance format from the .hdr extension.
    ASSERT_TRUE(cv::imwrite(file.string(), picture));
    D& d = NewDialog();
    Load(d, file);
    ASSERT_TRUE(d.IsItemEnabled(D::IDC_BTN_CREATE_PATTERN));
    Click(d, D::IDC_BTN_CREATE_PATTERN);
    ASSERT_TRUE(ui::test::WaitUntil([&] { return !d.WorkersRunning(); }));
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty()) << ui::test::LastMessage().toStdString();
    const cv::Mat mark = cv::imread((m_folder / "TestPattern/Varnish/Preview/sky.jpg").string(), cv::IMREAD_UNCHANGED);
    // The preview keeps the picture's 40 x 30, since no size was changed.
    ASSERT_EQ(mark.size(), cv::Size(40, 30));
    // at() takes the row first: (15, 5) lies in the dark left half and (15, 35) in the bright
    // right half.
    EXPECT_LT(mark.at<std::uint8_t>(15, 5), 64);
    EXPECT_GT(mark.at<std::uint8_t>(15, 35), 192);
    EXPECT_TRUE(fs::exists(m_folder / "TestPattern/Varnish/Mark/sky.tif"));
}

TEST_F(GlazerDialog, NameCharactersOutsideTheAnsiCodePageBecomeHashes)
{
    // CP1252 holds é but not the check mark U+2713.
    platform::codepage::SetAnsiCodePageForTests("CP1252");
    D& d = NewDialog();
    Load(d, Picture("logo.png", 64, 32));
    d.SetDlgItemText(D::IDC_EDT_MARK_NAME, QString::fromUtf8("caf\u00e9 \u2713"));
    Click(d, D::IDC_BTN_CREATE_PATTERN);
    ASSERT_TRUE(ui::test::WaitUntil([&] { return !d.WorkersRunning(); }));
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty()) << ui::test::LastMessage().toStdString();
    // é is the byte 0xE9 in CP1252, the check mark becomes '#' and the space is kept: the names
    // are these bytes, not UTF-8.
    EXPECT_EQ(Files(m_folder / "TestPattern/Varnish/Mark"), std::vector<fs::path>{"caf\xe9 #.tif"});
    EXPECT_EQ(Files(m_folder / "TestPattern/Varnish/Preview"), std::vector<fs::path>{"caf\xe9 #.jpg"});
}

TEST(CvvImageFit, LetterboxesWideAndTallPicturesAndCopiesAnExactFit)
{
    struct Case {
        const char* name;
        int left, top, right, bottom, imageWidth, imageHeight;
        bool stretched;
        QRect target;
    };
    // Sides are counted with both edges: a rectangle 0..99 is 100 wide for the scale.
    const Case cases[] = {
        {"wide: full width, bands above and below", 0, 0, 99, 99, 200, 100, true, QRect(0, 25, 100, 50)},
        {"tall: full height, bands left and right", 0, 0, 99, 99, 100, 200, true, QRect(25, 0, 50, 100)},
        {"wide in a rectangle that does not start at 0", 10, 20, 109, 119, 200, 100, true, QRect(10, 45, 100, 50)},
        {"same aspect, larger", 0, 0, 99, 49, 400, 200, true, QRect(0, 0, 100, 50)},
        {"exact size: copied", 5, 5, 105, 55, 100, 50, false, QRect(5, 5, 100, 50)},
        {"edges given the other way round", 105, 55, 5, 5, 100, 50, false, QRect(5, 5, 100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CvvImage::Placement p =
            CvvImage::Fit(c.left, c.top, c.right, c.bottom, c.imageWidth, c.imageHeight, c.imageWidth, c.imageHeight);
        // Swapped corners place like the ordered ones: 105, 55, 5, 5 gives the same copy at 5, 5,
        // 100 x 50.
        EXPECT_EQ(p.stretched, c.stretched);
        EXPECT_EQ(p.target, c.target);
        // The fill is checked only when stretched, as right - left by bottom - top from the given
        // corner: 99 x 99 for the first case.
        if (p.stretched) {
            EXPECT_EQ(p.fill, QRect(c.left, c.top, c.right - c.left, c.bottom - c.top));
        }
    }
}

}  // namespace
