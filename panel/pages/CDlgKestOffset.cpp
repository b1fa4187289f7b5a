/*
 * Lists the varnish mark previews, shows the picked one, and keeps the picked mark name and
 * over-coat percentage in the TintdeskV section of the media settings. OnInitDialog must run
 * first: it fills the mark list, loads the percentages 100 to 900, reads the stored pair and
 * selects the stored mark's row. List clicks and item changes re-read the selection and swap the
 * picture; Save writes the pair back. Test Print runs the shared test-pattern worker, one at a
 * time, with m_nCommand and m_nLinkResult.
 */
#include "panel/pages/CDlgKestOffset.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "kits/CGridListCtrlEx.h"
#include "panel/pages/SpinStep.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/files.h"
#include "platform/ui/DataExchange.h"

#include <QFile>

namespace {

using ui::Kind;
using ui::make;
using Page = CDlgKestOffset;

// The preview picture left of the mark list, the percentage and Save below the list; the offsets and the
// test print, hidden, last.
const ui::Template kTemplate{
    Page::IDD,
    "",
    316,
    180,
    {
        {Page::IDC_PICTURE, Kind::PushButton, "", ui::Disabled, {0, 0, 4, 1}, 0, make<FooButton>},
        {Page::IDC_MARK_LIST, Kind::ListView, "", 0, {0, 1, 1, 3}, 0, make<CGridListCtrlEx>},
        {Page::IDC_LABEL_INK_PERCENTAGE, Kind::Label, "Ink Percentage", 0, {1, 1}},
        {Page::IDC_OVER_COAT, Kind::DropDownList, "", 0, {1, 2}},
        {Page::IDC_SAVE, Kind::PushButton, "Save", 0, {2, 1}, 0, make<FooButton>},

        // Built, never shown.
        {Page::IDC_TEST_PRINT, Kind::PushButton, "Test Print", ui::Hidden, {2, 2}, 0, make<FooButton>},
        {Page::IDC_LABEL_KEST_OFFSET, Kind::Label, "KEST Offset :", ui::Hidden, {4, 0}},
        {Page::IDC_LABEL_ADJUSTMENT, Kind::Label, "Adjustment :", ui::Hidden, {4, 1}},
        {Page::IDC_LABEL_X, Kind::Label, "X :", ui::Hidden, {5, 0}},
        {Page::IDC_OFFSET_X, Kind::Edit, "", ui::Hidden | ui::ReadOnly | ui::CenterText, {5, 1}},
        {Page::IDC_SPIN_X, Kind::UpDown, "", ui::Hidden, {5, 2}},
        {Page::IDC_LABEL_MM_X, Kind::Label, "mm", ui::Hidden, {5, 3}},
        {Page::IDC_LABEL_Y, Kind::Label, "Y :", ui::Hidden, {6, 0}},
        {Page::IDC_OFFSET_Y, Kind::Edit, "", ui::Hidden | ui::ReadOnly | ui::CenterText, {6, 1}},
        {Page::IDC_SPIN_Y, Kind::UpDown, "", ui::Hidden, {6, 2}},
        {Page::IDC_LABEL_MM_Y, Kind::Label, "mm", ui::Hidden, {6, 3}},
        {Page::IDC_LABEL_IMAGE_POSITION, Kind::Label, "Image Position", ui::Hidden, {7, 0}},
        {Page::IDC_IMAGE_POSITION, Kind::Edit, "", ui::Hidden, {7, 1}},
    },
};

const QString kTintdesk = QStringLiteral("TintdeskV");
// Each spin press moves an offset by 0.1 mm, kept within ±100 mm.
constexpr double kStep = 0.1;
constexpr double kLimit = 100.0;

}  // namespace

CDlgKestOffset::CDlgKestOffset(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    // Both notifications go to one handler, so a mouse click and a selection moved by keys both
    // refresh the picture.
    OnCommand(IDC_MARK_LIST, ui::Notify::Clicked, &CDlgKestOffset::OnMarkListChanged);
    OnCommand(IDC_MARK_LIST, ui::Notify::ItemChanged, &CDlgKestOffset::OnMarkListChanged);
    OnClicked(IDC_SAVE, &CDlgKestOffset::OnBnClickedSave);
    OnClicked(IDC_TEST_PRINT, &CDlgKestOffset::OnBnClickedTestPrint);
    BindSpinStep(*this, IDC_SPIN_X, m_dOffsetX, kStep, kLimit);
    BindSpinStep(*this, IDC_SPIN_Y, m_dOffsetY, kStep, kLimit);
}

CDlgKestOffset::~CDlgKestOffset()
{
    // The worker uses the page; it ends before the page goes.
    JoinWorkers();
}

QString CDlgKestOffset::PreviewFolder() const
{
    return m_strProgramFolder.isEmpty() ? QString() : DataFile(QStringLiteral("TestPattern/Varnish/Preview"));
}

QString CDlgKestOffset::MediaFile() const
{
    return m_strProgramFolder.isEmpty() ? QString() : DataFile(QStringLiteral("UserData/MediaType/Default.ini"));
}

// ---- start

bool CDlgKestOffset::OnInitDialog()
{
    // The spin ranges match kLimit.
    SetRange(IDC_SPIN_X, -100, 100);
    SetRange(IDC_SPIN_Y, -100, 100);
    // These buttons keep their template captions; only their look is set.
    for (int id : {IDC_TEST_PRINT, IDC_SAVE}) {
        FooButton* button = Item<FooButton>(id);
        SetupPanelButton(*button, button->text());
    }
    Item<FooButton>(IDC_PICTURE)->setMinimumSize(MapDialogUnits(139, 166));
    FillMarkList();

    SetEditReadOnly(IDC_OVER_COAT, true);
    // Item index i stands for (i + 1) × 100, so index 0 is 100 and index 8 is 900.
    for (int percent = 100; percent <= 900; percent += 100)
        AddString(IDC_OVER_COAT, QString::asprintf("%d", percent));

    const QString media = MediaFile();
    if (!media.isEmpty()) {
        // Without the keys, 200 and Default.tif are taken.
        m_nOverCoat = ReadSettingInt(media, kTintdesk, QStringLiteral("OverCoat"), 200);
        m_strMarkName = ReadSettingText(media, kTintdesk, QStringLiteral("MarkName"), QStringLiteral("Default.tif"));
    } else {
        m_nOverCoat = 200;
        m_strMarkName = QStringLiteral("Default.tif");
    }
    // Integer division maps a stored value to its item: 200 gives index 1, and 250 also gives
    // index 1, shown as "200".
    SetCurSel(IDC_OVER_COAT, m_nOverCoat / 100 - 1);

    // Every row of the stored name is taken in turn, so the last one stays selected.
    auto* list = Item<CGridListCtrlEx>(IDC_MARK_LIST);
    // With no matching row, nothing is selected and ShowPicture is not called here.
    m_nSelectedRow = -1;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (list->GetItemText(row, 0) != m_strMarkName)
            continue;
        m_nSelectedRow = row;
        ShowPicture(row);
        list->setFocus();
        list->SetItemState(row, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    }
    UpdateData(false);
    return true;
}

void CDlgKestOffset::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(IDC_OFFSET_X, m_dOffsetX);
    dx.Text(IDC_OFFSET_Y, m_dOffsetY);
    dx.Text(IDC_IMAGE_POSITION, m_dImagePosition);
}

void CDlgKestOffset::FillMarkList()
{
    auto* list = Item<CGridListCtrlEx>(IDC_MARK_LIST);
    list->InsertColumn(0, QStringLiteral("Mark Name"), CGridListCtrlEx::LVCFMT_LEFT, list->viewport()->width());
    list->SetExtendedStyle(CGridListCtrlEx::LVS_EX_GRIDLINES | CGridListCtrlEx::LVS_EX_HEADERDRAGDROP |
                           CGridListCtrlEx::LVS_EX_FULLROWSELECT);
    list->DeleteAllItems();
    m_markNames.clear();
    m_markFiles.clear();
    // The previews: the files (folders are no pictures) whose extension is JPG in any case, by the name
    // before it.
    const QString folder = PreviewFolder();
    if (!folder.isEmpty()) {
        // The folder path goes to FindFiles in the file system's encoding, and each result is
        // decoded back.
        for (const auto& file : platform::files::FindFiles(QFile::encodeName(folder).toStdString(), "*.*")) {
            const QString name = QFile::decodeName(QByteArray::fromStdString(file.string()));
            const qsizetype dot = name.lastIndexOf(u'.');
            // The extension check ignores case: "Gloss.JPG" and "Matt.jpg" are taken, "Satin.jpeg"
            // and a name without a dot are not.
            if (dot < 0 || name.mid(dot + 1).toUpper() != QLatin1String("JPG"))
                continue;
            // The extension is exactly three letters here, so dropping four characters removes
            // ".jpg": "Gloss.JPG" lists as "Gloss".
            m_markNames << name.left(name.size() - 4);
            m_markFiles << name;
        }
    }
    for (const QString& name : m_markNames)
        list->InsertItem(list->GetItemCount(), name);
    // The rows were rebuilt, so an earlier selected row no longer counts.
    m_nSelectedRow = -1;
}

void CDlgKestOffset::ShowPicture(int row)
{
    auto* picture = Item<FooButton>(IDC_PICTURE);
    const QString folder = PreviewFolder();
    if (!folder.isEmpty()) {
        // A row outside the list, such as -1 for no selection, shows Default.jpg from the same
        // folder.
        const QString file = row >= 0 && row < m_markFiles.size() ? m_markFiles[row] : QStringLiteral("Default.jpg");
        picture->LoadButtonPicture(FooButton::PictureAsLoaded, folder + QLatin1Char('/') + file);
    }
    // The look is set even without a folder, so the control stays a frameless picture.
    picture->SetTextFlag(false);
    picture->SetCentredFlag(false);
    picture->SetMultiLineFlag(false);
    picture->SetButtonKind(FooButton::KindFrameless);
    picture->update();
}

// ---- handlers

void CDlgKestOffset::OnMarkListChanged()
{
    // The first selected row, or -1 when none is selected.
    m_nSelectedRow = Item<CGridListCtrlEx>(IDC_MARK_LIST)->GetNextItem(-1, CGridListCtrlEx::LVNI_SELECTED);
    ShowPicture(m_nSelectedRow);
}

void CDlgKestOffset::OnBnClickedSave()
{
    // A hidden offset field that holds no number stops the save before any key is written.
    if (!UpdateData(true))
        return;
    const QString media = MediaFile();
    if (media.isEmpty())
        return;
    const auto* list = Item<CGridListCtrlEx>(IDC_MARK_LIST);
    const int row = list->GetNextItem(-1, CGridListCtrlEx::LVNI_SELECTED);
    // The item index goes back to a percentage: index 2 gives 300, and no selection (-1) gives 0.
    m_nOverCoat = (GetCurSel(IDC_OVER_COAT) + 1) * 100;
    WriteSettingInt(media, kTintdesk, QStringLiteral("OverCoat"), m_nOverCoat);
    // With no row selected, an empty mark name is stored.
    WriteSettingText(media, kTintdesk, QStringLiteral("MarkName"), row >= 0 ? list->GetItemText(row, 0) : QString());
}

void CDlgKestOffset::OnBnClickedTestPrint()
{
    // A second press while a test print runs does nothing.
    if (m_bWorking.load())
        return;
    // The previous run's status text is cleared before the new run writes its own.
    SetDlgItemText(IDC_STATUS, QString());
    // The command is set again on every press, so the worker always receives command 7.
    m_nCommand = kTestPrintCommand;
    BeginOneWorker(*this, m_bWorking, [this] { TestPrintThreadProc(); });
}

// ---- the worker

void CDlgKestOffset::TestPrintThreadProc() { TestPatternThreadProc(*this, m_nLinkResult, IDC_STATUS, m_nCommand); }
