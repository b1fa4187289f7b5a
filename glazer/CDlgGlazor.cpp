/*
 * Lets the user pick a picture, shows it scaled into the preview, and collects a mark name, a
 * target size in percent or pixels, a rotation angle and an invert flag before handing them to
 * glazer::DoCreatePattern. Add Image and Create Preview each set m_nMode and start a worker
 * through BeginThread; WorkerThreadProc reads m_nMode to run either LoadSourceImage or
 * CreatePattern, and the buttons that could start another run stay disabled until the worker
 * re-enables them. Loading fills the size fields on the UI thread through RunOnUi. The size edits
 * are tied together by PercentRule and PixelRule: m_nPictureLoaded keeps them inert until a
 * picture is loaded, and m_nBusy stops the notifications raised by their own writes from starting
 * a nested rule.
 */
#include "glazer/CDlgGlazor.h"

#include "common/CMbcsUnicode.h"
#include "common/FooButton.h"
#include "common/LogFont.h"
#include "common/LogMessage.h"
#include "glazer/PreviewFrame.h"
#include "kits/BCMenu.h"
#include "kits/ResourceBitmaps.h"
#include "platform/files.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <new>

using ui::Control;
using ui::Kind;

namespace {

// Dialog 102. The size fields lie in the grid of the group box "Job size"; each up-down control follows
// the edit it steps.
const ui::Template kTemplate{
    CDlgGlazor::IDD,
    "TolvarGlazer",
    311,
    166,
    {
        {CDlgGlazor::IDC_BTN_ADD_IMAGE, Kind::PushButton, "Add Image", 0, {0, 0}, 0, ui::make<FooButton>},
        {CDlgGlazor::IDC_STC_FILE_NAME, Kind::Label, "", ui::Border, {0, 1, 1, 3}},
        {CDlgGlazor::IDC_BTN_MARK_NAME, Kind::PushButton, "Mark Name", 0, {1, 0}, 0, ui::make<FooButton>},
        {CDlgGlazor::IDC_EDT_MARK_NAME, Kind::Edit, "", ui::Stretch, {1, 1, 1, 3}},
        {CDlgGlazor::IDC_PREVIEW, Kind::Frame, "", 0, {2, 0, 2, 1}, 0, ui::make<PreviewFrame>},
        {CDlgGlazor::IDC_GRP_JOB_SIZE, Kind::GroupBox, "Job size", 0, {2, 1, 1, 3}},
        {-1, Kind::LabelCenter, "Suggestion", 0, {0, 5}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {-1, Kind::Label, "W", 0, {1, 0}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_EDT_IMG_W_PERCENT, Kind::Edit, "", 0, {1, 1}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_SPIN_W_PERCENT, Kind::UpDown, "", 0, {1, 2}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_EDT_IMG_W_PIXEL, Kind::Edit, "", 0, {1, 3}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_SPIN_W_PIXEL, Kind::UpDown, "", 0, {1, 4}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_EDT_SUGGEST_W, Kind::Edit, "", ui::ReadOnly, {1, 5}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {-1, Kind::Label, "H", 0, {2, 0}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_EDT_IMG_H_PERCENT, Kind::Edit, "", 0, {2, 1}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_SPIN_H_PERCENT, Kind::UpDown, "", 0, {2, 2}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_EDT_IMG_H_PIXEL, Kind::Edit, "", 0, {2, 3}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_SPIN_H_PIXEL, Kind::UpDown, "", 0, {2, 4}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_EDT_SUGGEST_H, Kind::Edit, "", ui::ReadOnly, {2, 5}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_CHK_PROPORTIONAL,
         Kind::CheckBox,
         "Proportional",
         0,
         {3, 1, 1, 3},
         CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_BTN_SET, Kind::PushButton, "Set", 0, {3, 5}, CDlgGlazor::IDC_GRP_JOB_SIZE},
        {CDlgGlazor::IDC_BTN_ROTATE, Kind::PushButton, "R", 0, {3, 1}, 0, ui::make<FooButton>},
        {CDlgGlazor::IDC_BTN_INVERT, Kind::PushButton, "I", 0, {3, 2}, 0, ui::make<FooButton>},
        {CDlgGlazor::IDC_BTN_CREATE_PATTERN,
         Kind::PushButton,
         "Create Pattern",
         ui::Stretch,
         {3, 3},
         0,
         ui::make<FooButton>},
    },
};

// Background colour passed with every resource picture set on the Rotate and Invert buttons.
constexpr COLORREF kPictureBackground = 0xC0C0C0;

// The C locale, for reading numbers whatever the user's locale says.
locale_t CLocale()
{
    // Made once, on first use, and shared by every later number conversion.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The number at the start of a text, as the C library's text-to-number conversion reads it; 0 when the
// text does not begin with one.
double LeadingNumber(const QString& text)
{
    // strtod_l stops at the first character that is not part of a number, so "12.5%" gives 12.5;
    // the C locale keeps '.' as the decimal point whatever the user's locale is.
    const QByteArray bytes = text.toUtf8();
    return strtod_l(bytes.constData(), nullptr, CLocale());
}

// The integer at the start of a text; 0 when there is none; saturated to the range of int.
int LeadingInt(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Base 10 only. A value beyond int, such as "99999999999", is clamped to INT_MAX (2147483647)
    // rather than wrapped.
    const long long v = strtoll_l(bytes.constData(), nullptr, 10, CLocale());
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The fraction cut off, saturated to the range of int (a typed "1e30%" or "nan" must not overflow).
int TruncToInt(double v)
{
    // NaN is tested first because every comparison with NaN is false, so it would otherwise reach
    // the cast.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // The cast truncates toward zero, so 99.9 gives 99 and -0.5 gives 0.
    return static_cast<int>(v);
}

// The picture library and the TIFF writer take 8-bit paths: texts are handed over in the ANSI code page,
// a character it cannot show becoming "#".
std::string AnsiText(const QString& text)
{
    CMbcsUnicode conversion;
    const std::u16string wide = text.toStdU16String();
    const int need = conversion.UnicodeToMbcsLength(wide.c_str());
    // A length of 1 or less gives an empty text.
    if (need <= 1)
        return {};
    std::string out(static_cast<size_t>(need), '\0');
    const int written = conversion.UnicodeToMbcs(out.data(), need, wide.c_str());
    // A negative count from the conversion is treated as 0, so the result is then empty.
    out.resize(static_cast<size_t>(std::max(written, 0)));
    return out;
}

std::filesystem::path AnsiPath(const QString& text) { return std::filesystem::path(AnsiText(text)); }

// An error text of the mark writer, which names files by their ANSI paths.
QString UnicodeText(const std::string& ansi)
{
    CMbcsUnicode conversion;
    std::u16string out(ansi.size() + 1, u'\0');  // never more characters than bytes
    const int written = conversion.MbcsToUnicode(out.data(), static_cast<int>(out.size()), ansi.c_str());
    // When the conversion yields nothing, the bytes are read as UTF-8 instead, so the message is
    // never lost.
    if (written <= 0)
        return QString::fromUtf8(ansi);
    out.resize(static_cast<size_t>(written));
    return QString::fromStdU16String(out);
}

// "%.3f%c" with '%', in the C locale.
QString PercentText(double x) { return QString::number(x, 'f', 3) + QLatin1Char('%'); }

}  // namespace

// Pairs of description and pattern separated by '|'; a double "||" ends the list.
const char* const CDlgGlazor::kOpenFilter = "All Files(*.*)|*.*|"
                                            "Windows bitmap(*.bmp;*.dib)|*.bmp;*.dib|"
                                            "JPEG image(*.jpeg;*.jpg;*.jpe)|*.jpeg;*.jpg;*.jpe|"
                                            "Portable network graphics(*.png)|*.png|"
                                            "Portable bitmap forma(*.pbm;*.pgm;*.ppm)|*.pbm;*.pgm;*.ppm|"
                                            "Sun rasters(*.sr;*.ras)|*.sr;*.ras|"
                                            "TIFF image(*.tif;*.tiff)|*.tif;*.tiff|"
                                            "OpenEXR HDR image(*.exr)|*.exr|"
                                            "JPEG 2000 image(*.jp2)|*.jp2||";

// Each edit's change notification runs one size rule. Each up-down control rewrites its edit's
// text through StepPercent or StepPixels, and that rewrite then runs the edit's rule as well.
CDlgGlazor::CDlgGlazor(QWidget* parent) : ui::Dialog(kTemplate, parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // No sizing border: the window keeps the size its controls need.
    SetFixedSizeWindow(true);

    OnClicked(IDC_BTN_ADD_IMAGE, &CDlgGlazor::OnBnClickedAddImage);
    OnClicked(IDC_BTN_CREATE_PATTERN, &CDlgGlazor::OnBnClickedCreatePattern);
    OnClicked(IDC_BTN_ROTATE, &CDlgGlazor::OnBnClickedRotate);
    OnClicked(IDC_BTN_INVERT, &CDlgGlazor::OnBnClickedInvert);
    OnClicked(IDC_BTN_SET, &CDlgGlazor::OnBnClickedSet);
    OnCommand(IDC_EDT_IMG_W_PERCENT, ui::Notify::Change, &CDlgGlazor::OnEnChangeEdtImgWPercent);
    OnCommand(IDC_EDT_IMG_H_PERCENT, ui::Notify::Change, &CDlgGlazor::OnEnChangeEdtImgHPercent);
    OnCommand(IDC_EDT_IMG_W_PIXEL, ui::Notify::Change, &CDlgGlazor::OnEnChangeEdtImgWPixel);
    OnCommand(IDC_EDT_IMG_H_PIXEL, ui::Notify::Change, &CDlgGlazor::OnEnChangeEdtImgHPixel);
    // Only the sign of delta is used, so each step moves the value by exactly one unit.
    OnDeltaPos(IDC_SPIN_W_PERCENT, [this](int, int delta) {
        StepPercent(IDC_EDT_IMG_W_PERCENT, delta);
        return false;
    });
    OnDeltaPos(IDC_SPIN_H_PERCENT, [this](int, int delta) {
        StepPercent(IDC_EDT_IMG_H_PERCENT, delta);
        return false;
    });
    OnDeltaPos(IDC_SPIN_W_PIXEL, [this](int, int delta) {
        StepPixels(IDC_EDT_IMG_W_PIXEL, delta);
        return false;
    });
    OnDeltaPos(IDC_SPIN_H_PIXEL, [this](int, int delta) {
        StepPixels(IDC_EDT_IMG_H_PIXEL, delta);
        return false;
    });
}

CDlgGlazor::~CDlgGlazor()
{
    // The worker uses this class's members, which go before the base class joins its threads.
    JoinWorkers();
}

FooButton* CDlgGlazor::Button(int id) const { return Item<FooButton>(id); }

PreviewFrame* CDlgGlazor::Preview() const { return Item<PreviewFrame>(IDC_PREVIEW); }

// Only the pixel and suggestion fields, the mark name and Proportional are exchanged. The percent
// edits are read as raw text through LeadingNumber, so their members never go stale.
void CDlgGlazor::DoDataExchange(ui::DataExchange& dx)
{
    dx.Check(IDC_CHK_PROPORTIONAL, m_bProportional);
    dx.Text(IDC_EDT_IMG_W_PIXEL, nWpix);
    dx.Text(IDC_EDT_IMG_H_PIXEL, nHpix);
    dx.Text(IDC_EDT_SUGGEST_W, m_nSuggestWidth);
    dx.Text(IDC_EDT_SUGGEST_H, m_nSuggestHeight);
    dx.Text(IDC_EDT_MARK_NAME, m_strMarkName);
}

bool CDlgGlazor::OnInitDialog()
{
    // The base creates the controls from kTemplate; every step below depends on them existing.
    ui::Dialog::OnInitDialog();

    setWindowIcon(LoadResourceIcon(IDR_MAINFRAME));
    SetLogMessageWindow(static_cast<quint64>(winId()));
    m_programFolder = platform::files::ProgramFolder();

    // These ranges apply only to the up-down controls. Typed text and StepPercent/StepPixels are
    // not held to them.
    SetRange(IDC_SPIN_W_PERCENT, 1, 1000);
    SetRange(IDC_SPIN_H_PERCENT, 1, 1000);
    SetRange(IDC_SPIN_W_PIXEL, 1, 20000);
    SetRange(IDC_SPIN_H_PIXEL, 1, 20000);

    // The fields are as wide as their widest values: percentages such as "16032.468%", pixel sizes up to
    // the steppers' 20000, and the suggestions made from them.
    for (int id : {IDC_EDT_IMG_W_PERCENT, IDC_EDT_IMG_H_PERCENT})
        SizeEditToText(id, QStringLiteral("00000.000%"));
    for (int id : {IDC_EDT_IMG_W_PIXEL, IDC_EDT_IMG_H_PIXEL, IDC_EDT_SUGGEST_W, IDC_EDT_SUGGEST_H})
        SizeEditToText(id, QStringLiteral("00000"));

    // The fonts must be set before LayOutRows, because it sizes the rows from these controls' size
    // hints.
    const QFont arial24 = MakeLogFont(QStringLiteral("Arial"), 24, 0);
    GetDlgItem(IDC_STC_FILE_NAME)->setFont(arial24);
    GetDlgItem(IDC_EDT_MARK_NAME)->setFont(arial24);
    LayOutRows();

    SetupPanelButton(*Button(IDC_BTN_ADD_IMAGE), QStringLiteral("Add Mark"));
    SetupPanelButton(*Button(IDC_BTN_MARK_NAME), QStringLiteral("Mark Name"));
    SetupPanelButton(*Button(IDC_BTN_CREATE_PATTERN), QStringLiteral("Create Preview"));
    SetupPanelButton(*Button(IDC_BTN_ROTATE), QStringLiteral("Rotate"), FooButton::KindFlatArrow);
    SetupPanelButton(*Button(IDC_BTN_INVERT), QStringLiteral("Invert"), FooButton::KindToggle);
    // R and I show only their picture, centred, and keep its size.
    for (auto [id, picture] : {std::pair{IDC_BTN_ROTATE, IDB_ROTATE_0}, std::pair{IDC_BTN_INVERT, IDB_INVERT}}) {
        FooButton* b = Button(id);
        b->SetTextFlag(false);
        b->SetCentredFlag(false);
        b->SetMultiLineFlag(false);
        b->SetResourcePicture(picture, kPictureBackground);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Rotate, Invert and Create Preview become usable only when LoadSourceImage succeeds.
    EnableItem(IDC_BTN_ROTATE, false);
    EnableItem(IDC_BTN_INVERT, false);
    EnableItem(IDC_BTN_CREATE_PATTERN, false);

    m_dAngle = 0;
    m_nImgInvert = 0;
    // While this is 0, BeginRule and the steppers do nothing, so text written into the size fields
    // runs no rule.
    m_nPictureLoaded = 0;
    m_nBusy = 0;
    return true;
}

void CDlgGlazor::LayOutRows()
{
    // Add Image and Mark Name as wide as the preview under them, and as tall as the name they stand beside:
    // the two top rows each of one height.
    const int tallest =
        std::max({GetDlgItem(IDC_STC_FILE_NAME)->sizeHint().height(),
                  GetDlgItem(IDC_EDT_MARK_NAME)->sizeHint().height(), Button(IDC_BTN_ADD_IMAGE)->sizeHint().height()});
    for (int id : {IDC_BTN_ADD_IMAGE, IDC_BTN_MARK_NAME, IDC_STC_FILE_NAME, IDC_EDT_MARK_NAME})
        GetDlgItem(id)->setFixedHeight(tallest);
    for (int id : {IDC_BTN_ADD_IMAGE, IDC_BTN_MARK_NAME})
        GetDlgItem(id)->setFixedWidth(Preview()->width());
    // What the preview's height leaves to the Job size box goes to its rows alike, not under its last one.
    // (The dialog layer gives the free height to the empty row after the last, which now takes none.)
    if (auto* grid = qobject_cast<QGridLayout*>(GetDlgItem(IDC_GRP_JOB_SIZE)->layout())) {
        // The last grid row is the empty one. When the grid reports five rows, rows 0 to 3 get
        // stretch 1 and row 4 gets 0.
        const int empty = grid->rowCount() - 1;
        for (int row = 0; row <= empty; ++row)
            grid->setRowStretch(row, row < empty ? 1 : 0);
    }
}

// ---- picture and worker

void CDlgGlazor::OnBnClickedAddImage()
{
    // These are disabled before the file dialog opens; a cancelled dialog returns with them still
    // disabled, while Invert keeps its state.
    EnableItem(IDC_BTN_ROTATE, false);
    EnableItem(IDC_BTN_CREATE_PATTERN, false);

    ui::FileDialog dlg(true, {}, {}, ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                       QString::fromUtf8(kOpenFilter), this);
    if (dlg.DoModal() != ui::IDOK)
        return;

    m_strSourcePath = dlg.GetPathName();
    const QString fileName = dlg.GetFileName();
    SetDlgItemText(IDC_STC_FILE_NAME, fileName);
    // The mark name is the file name without its last extension, so "logo.v2.png" gives "logo.v2";
    // a name without a dot gives an empty mark name.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    m_strMarkName = dot < 0 ? QString() : fileName.left(dot);
    SetDlgItemText(IDC_EDT_MARK_NAME, m_strMarkName);
    // A new picture starts unrotated, and the Rotate button's picture is set back to match.
    m_dAngle = 0;
    Button(IDC_BTN_ROTATE)->SetResourcePicture(IDB_ROTATE_0, kPictureBackground);
    Button(IDC_BTN_ROTATE)->update();

    // One load at a time: the worker gives Add Image back when it is done.
    EnableItem(IDC_BTN_ADD_IMAGE, false);
    // m_loadPath and m_nMode are both set before BeginThread, because the worker reads them as
    // soon as it starts.
    m_loadPath = AnsiPath(m_strSourcePath);
    m_nMode = 0;
    BeginThread([this] { WorkerThreadProc(this); });
}

unsigned CDlgGlazor::WorkerThreadProc(CDlgGlazor* dialog)
{
    // Mode 0 loads a picture; any other value creates the pattern.
    if (dialog->m_nMode.load() == 0)
        dialog->LoadSourceImage();
    else
        dialog->CreatePattern();
    return 0;
}

void CDlgGlazor::LoadSourceImage()
{
    cv::Mat preview;
    int width = 0;
    int height = 0;
    std::string refusal;
    try {
        cv::Mat picture = glazer::LoadPicture(m_loadPath, glazer::PictureKind::Colour, &refusal);
        if (!picture.empty()) {
            QRect client;
            // client is read right after this call, so the lambda must have finished on the UI
            // thread before RunOnUi returns.
            RunOnUi([&] { client = Preview()->ClientRect(); });
            // The scale that fits both sides, so a very tall picture does not make a large preview.
            const float s = std::min(static_cast<float>(client.width()) / static_cast<float>(picture.cols),
                                     static_cast<float>(client.height()) / static_cast<float>(picture.rows));
            // The floor of 1 keeps a very thin picture drawable: a 5000x2 picture at s = 0.08
            // would otherwise get a height of 0.
            const int pw = std::max(1, static_cast<int>(static_cast<float>(picture.cols) * s));
            const int ph = std::max(1, static_cast<int>(static_cast<float>(picture.rows) * s));
            cv::resize(picture, preview, cv::Size(pw, ph), 0, 0, cv::INTER_LINEAR);
            width = picture.cols;
            height = picture.rows;
        }
    } catch (const cv::Exception&) {
        preview.release();
    } catch (const std::bad_alloc&) {
        preview.release();
    }

    // Only Add Image comes back on failure; Rotate and Create Preview stay disabled from the
    // click.
    if (preview.empty()) {
        ui::AfxMessageBox(UnicodeText(glazer::LoadErrorText(refusal)), ui::MB_ICONERROR);
        EnableItem(IDC_BTN_ADD_IMAGE, true);
        return;
    }

    // The picture's size is stored before the fields are written, so any rule those writes trigger
    // works with the new picture. On a first load m_nPictureLoaded is still 0 until the end, so
    // the writes run no rule at all.
    RunOnUi([&] {
        m_nImageWidth = width;
        m_nImageHeight = height;
        SetDlgItemText(IDC_EDT_IMG_W_PERCENT, PercentText(100));
        SetDlgItemText(IDC_EDT_IMG_H_PERCENT, PercentText(100));
        SetItemInt(IDC_EDT_IMG_W_PIXEL, width);
        SetItemInt(IDC_EDT_IMG_H_PIXEL, height);
        // Index 0 is the width suggestion and 1 is the height suggestion.
        SuggestPixelSize(width, 0);
        SuggestPixelSize(height, 1);
        Preview()->SetPicture(preview);
        m_nPictureLoaded = 1;
        EnableItem(IDC_BTN_ROTATE, true);
        EnableItem(IDC_BTN_CREATE_PATTERN, true);
        EnableItem(IDC_BTN_INVERT, true);
        EnableItem(IDC_BTN_ADD_IMAGE, true);
    });
}

void CDlgGlazor::OnBnClickedCreatePattern()
{
    // This pulls nWpix, nHpix and the mark name out of the controls before they are checked.
    UpdateData(true);
    const std::string name = m_strMarkName.toStdString();
    // The size is checked only when the name passes, so at most one refusal is shown.
    std::string refusal = glazer::CheckMarkName(name);
    if (refusal.empty())
        refusal = glazer::CheckMarkSize(nWpix, nHpix);
    if (!refusal.empty()) {
        ui::AfxMessageBox(QString::fromUtf8(refusal), ui::MB_ICONERROR);
        return;
    }

    // The worker reads only this request, never the controls, so every value is copied in here on
    // the UI thread.
    m_request = {};
    m_request.source = AnsiPath(m_strSourcePath);
    m_request.programFolder = m_programFolder;
    m_request.angle = m_dAngle;
    m_request.invert = m_nImgInvert;
    m_request.widthPx = nWpix;
    m_request.heightPx = nHpix;
    m_request.markName = AnsiText(m_strMarkName);

    // Nothing can start a second run or a load until the worker gives the buttons back.
    EnableActions(false);
    m_nMode = 1;
    BeginThread([this] { WorkerThreadProc(this); });
}

void CDlgGlazor::CreatePattern()
{
    // Each line DoCreatePattern reports is passed on to the log as it comes.
    const glazer::MarkResult result =
        glazer::DoCreatePattern(m_request, [](const std::string& line) { LogMessage("%s", line.c_str()); });
    if (!result.ok())
        ui::AfxMessageBox(UnicodeText(result.error), ui::MB_ICONERROR);
    // The buttons are given back whether or not the pattern was made, so the user can adjust and
    // run again.
    m_nPictureLoaded = 1;
    EnableActions(true);
}

void CDlgGlazor::EnableActions(bool enable)
{
    for (int id : {IDC_BTN_ROTATE, IDC_BTN_CREATE_PATTERN, IDC_BTN_ADD_IMAGE, IDC_BTN_INVERT})
        EnableItem(id, enable);
}

// ---- size rules

void CDlgGlazor::SetItemInt(int id, int value) { SetDlgItemText(id, QString::number(value)); }

// Rounds up to the next multiple of 8: 1000 stays 1000, 1001 gives 1001 - 1 + 8 = 1008, and -3
// gives 8. The sum is done in long long, so 2147483647 yields 2147483648 and is clamped to
// INT_MAX.
int CDlgGlazor::SuggestedSize(int value)
{
    if (value % 8 == 0)
        return value;
    const long long next = static_cast<long long>(value) - value % 8 + 8;
    return static_cast<int>(std::min<long long>(next, INT_MAX));
}

void CDlgGlazor::SuggestPixelSize(int value, int which)
{
    const int suggested = SuggestedSize(value);
    if (which == 0) {
        m_nSuggestWidth = suggested;
        SetItemInt(IDC_EDT_SUGGEST_W, suggested);
    } else {
        m_nSuggestHeight = suggested;
        SetItemInt(IDC_EDT_SUGGEST_H, suggested);
    }
}

// Returns false before a picture is loaded or while another rule is running. Otherwise it reads
// the exchanged fields into their members and sets m_nBusy, so the notifications raised by this
// rule's own writes return at once.
bool CDlgGlazor::BeginRule()
{
    if (m_nPictureLoaded.load() != 1 || m_nBusy)
        return false;
    UpdateData(true);
    m_nBusy = 1;
    return true;
}

CDlgGlazor::Side CDlgGlazor::WidthSide()
{
    // Holds the width's edit ids, index 0 for its suggestion, the picture's width, and nWpix and
    // m_nLastWidth as its current and last pixel values.
    return {IDC_EDT_IMG_W_PERCENT, IDC_EDT_IMG_W_PIXEL, 0, m_nImageWidth, nWpix, m_nLastWidth};
}

CDlgGlazor::Side CDlgGlazor::HeightSide()
{
    return {IDC_EDT_IMG_H_PERCENT, IDC_EDT_IMG_H_PIXEL, 1, m_nImageHeight, nHpix, m_nLastHeight};
}

// A percentage gives the pixels by truncation; with Proportional the other side takes the text as typed.
void CDlgGlazor::PercentRule(const Side& self, const Side& other)
{
    // For example, a 1234-pixel-wide picture with "33.3%" typed gives 1234 * 33.3 / 100 = 410.922,
    // which becomes 410. With Proportional, an 800-pixel height gets the same text and 266.
    if (!BeginRule())
        return;
    const QString text = GetDlgItemText(self.percentId);
    const double x = LeadingNumber(text);
    self.pixels = TruncToInt(self.picture * x / 100);
    SetItemInt(self.pixelId, self.pixels);
    self.last = self.pixels;
    SuggestPixelSize(self.pixels, self.which);
    if (m_bProportional) {
        // Writing the other percent edit raises its own change notification, and m_nBusy makes
        // that return without running a rule.
        SetDlgItemText(other.percentId, text);
        other.pixels = TruncToInt(x / 100 * other.picture);
        SetItemInt(other.pixelId, other.pixels);
        other.last = other.pixels;
        SuggestPixelSize(other.pixels, other.which);
    }
    EndRule();
}

// A pixel value gives the percentage, and with Proportional the other side's pixels rounded to the nearest.
void CDlgGlazor::PixelRule(const Side& self, const Side& other)
{
    if (!BeginRule())
        return;
    // The rule runs only when the typed value differs from the last one set, so a pixel edit that
    // a rule has just written and recorded in last does nothing.
    if (self.pixels != self.last) {
        // For example, 411 of 1234 pixels gives 33.306...%, shown as "33.306%". With Proportional,
        // an 800-pixel height gets 800 * 33.306 / 100 + 0.5 = 266.95, which becomes 266.
        const double x = static_cast<double>(self.pixels) / self.picture * 100;
        const QString text = PercentText(x);
        SetDlgItemText(self.percentId, text);
        self.last = self.pixels;
        SuggestPixelSize(self.pixels, self.which);
        if (m_bProportional) {
            SetDlgItemText(other.percentId, text);
            other.pixels = TruncToInt(other.picture * x / 100 + 0.5);
            SetItemInt(other.pixelId, other.pixels);
            other.last = other.pixels;
            SuggestPixelSize(other.pixels, other.which);
        }
        // Writes the updated members back into every exchanged control, including the suggestions.
        UpdateData(false);
    }
    EndRule();
}

void CDlgGlazor::OnEnChangeEdtImgWPercent() { PercentRule(WidthSide(), HeightSide()); }

void CDlgGlazor::OnEnChangeEdtImgHPercent() { PercentRule(HeightSide(), WidthSide()); }

void CDlgGlazor::OnEnChangeEdtImgWPixel() { PixelRule(WidthSide(), HeightSide()); }

void CDlgGlazor::OnEnChangeEdtImgHPixel()
{
    // The height pixel handler checks m_nBusy itself and logs the skipped call; the other handlers
    // leave that check to BeginRule.
    if (m_nBusy) {
        LogMessage("OnEnChangeEdtImgHPixel");
        return;
    }
    PixelRule(HeightSide(), WidthSide());
}

void CDlgGlazor::StepPercent(int editId, int delta)
{
    if (m_nPictureLoaded.load() != 1)
        return;
    UpdateData(true);
    double x = LeadingNumber(GetDlgItemText(editId));
    // Up adds 1 with no upper bound; down never goes below 1, so "1.500%" stepped down gives
    // "1.000%".
    x = delta > 0 ? x + 1 : (x - 1 < 1 ? 1.0 : x - 1);
    SetDlgItemText(editId, PercentText(x));
    UpdateData(false);
}

void CDlgGlazor::StepPixels(int editId, int delta)
{
    if (m_nPictureLoaded.load() != 1)
        return;
    UpdateData(true);
    // Works in long long so that INT_MAX + 1 cannot overflow before the clamp; a "0" or empty
    // field stepped down gives 1.
    const long long n = LeadingInt(GetDlgItemText(editId));
    const long long next = delta > 0 ? n + 1 : (n >= 2 ? n - 1 : 1);
    SetItemInt(editId, static_cast<int>(std::min<long long>(next, INT_MAX)));
    UpdateData(false);
}

void CDlgGlazor::OnBnClickedSet()
{
    UpdateData(true);
    // Both suggestions as they stood when Set was pressed; with Proportional the second write wins.
    const int width = m_nSuggestWidth;
    const int height = m_nSuggestHeight;
    SetItemInt(IDC_EDT_IMG_W_PIXEL, width);
    SetItemInt(IDC_EDT_IMG_H_PIXEL, height);
}

// ---- rotation and inversion

unsigned CDlgGlazor::ShowRotateMenu()
{
    // Each of the four angles gets its picture. The menu opens at the Rotate button's bottom-left
    // corner, in screen coordinates.
    BCMenu menu(this);
    menu.LoadMenu({{ID_ROTATE_0, QStringLiteral("0")},
                   {ID_ROTATE_90, QStringLiteral("90")},
                   {ID_ROTATE_180, QStringLiteral("180")},
                   {ID_ROTATE_270, QStringLiteral("270")}});
    menu.ModifyODMenu(QString(), ID_ROTATE_0, IDB_ROTATE_0);
    menu.ModifyODMenu(QString(), ID_ROTATE_90, IDB_ROTATE_90);
    menu.ModifyODMenu(QString(), ID_ROTATE_180, IDB_ROTATE_180);
    menu.ModifyODMenu(QString(), ID_ROTATE_270, IDB_ROTATE_270);
    FooButton* r = Button(IDC_BTN_ROTATE);
    r->update();
    const QPoint at = r->mapToGlobal(QPoint(0, r->height()));
    // When m_rotateChooser is set, it replaces the popup and its return value is used as the
    // chosen id.
    if (m_rotateChooser)
        return m_rotateChooser(menu, at);
    return menu.TrackPopupMenu(BCMenu::TPM_LEFTALIGN | BCMenu::TPM_RETURNCMD | BCMenu::TPM_RIGHTBUTTON, at.x(), at.y(),
                               this);
}

void CDlgGlazor::OnBnClickedRotate()
{
    // Any id other than the 90, 180 and 270 entries, including no choice at all, resets the angle
    // to 0.
    const unsigned cmd = ShowRotateMenu();
    LogMessage("%d", static_cast<int>(cmd));
    int picture = IDB_ROTATE_0;
    switch (cmd) {
    case ID_ROTATE_90:
        m_dAngle = 90;
        picture = IDB_ROTATE_90;
        break;
    case ID_ROTATE_180:
        m_dAngle = 180;
        picture = IDB_ROTATE_180;
        break;
    case ID_ROTATE_270:
        m_dAngle = 270;
        picture = IDB_ROTATE_270;
        break;
    default: m_dAngle = 0; break;
    }
    FooButton* r = Button(IDC_BTN_ROTATE);
    r->SetResourcePicture(picture, kPictureBackground);
    r->update();
}

void CDlgGlazor::OnBnClickedInvert()
{
    // The toggle has flipped its down flag before the click arrives.
    m_nImgInvert = Button(IDC_BTN_INVERT)->IsButtonDown() ? 1 : 0;
    LogMessage("m_nImgInvert(%d)", m_nImgInvert);
}
