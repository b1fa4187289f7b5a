/*
 * Implements the preset list shared by the spot pages and the common last step of a store.
 * FillMediaList scans the page's folder through ListMedia, fills the list with ShowMediaList and
 * ends in ChangeMedia, which loads the chosen preset through the page's ReadMedia or, on the last
 * entry "Add..", runs AddMedia. These steps share the current preset name: ShowMediaList selects
 * by it, ChangeMedia and AddMedia set it, and a delete resets it to "Default.ini" before
 * refilling. The program folder is read only in OnInitDialog, so the settings file paths hold only
 * after that.
 */
#include "tintdesk/CSpotPage.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "platform/files.h"
#include "platform/ui/MessageBox.h"
#include "tintdesk/CDlgAddMedia.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

// Goes through Qt's local 8-bit file name encoding, the same one FilesWithExtension decodes with,
// so both sides name the same file.
std::filesystem::path Path(const QString& file) { return std::filesystem::path(QFile::encodeName(file).toStdString()); }

}  // namespace

const char* const CSpotPage::kDefaultPreset = "Default.ini";
const char* const CSpotPage::kAddEntry = "Add..";

CSpotPage::CSpotPage(const ui::Template& pageTemplate, QWidget* parent) : CTabPageSSL(pageTemplate, parent)
{
    OnCommand(IDC_MEDIA_LIST, ui::Notify::SelChange, &CSpotPage::OnMediaChanged);
    OnClicked(IDC_SAVE_MEDIA, &CSpotPage::OnBnClickedSaveMedia);
    OnClicked(IDC_DELETE_MEDIA, &CSpotPage::OnBnClickedDeleteMedia);
}

bool CSpotPage::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    m_strProgramFolder = QString::fromStdString(platform::files::ProgramFolder().string());
    return true;
}

void CSpotPage::AnswerHost(bool cancelled, const QString& failedFile) const
{
    const auto showFailure = [](const QString& file) {
        ui::AfxMessageBox(QStringLiteral("The settings could not be written to %1.").arg(file), ui::MB_ICONERROR);
    };
    if (!failedFile.isEmpty())
        showFailure(failedFile);
    // Any refused write makes the store not accepted: not cancelled but failedFile set still
    // writes Show as -1.
    const bool accepted = !cancelled && failedFile.isEmpty();
    const QString machine = MachineInfoFile();
    // When the machine settings file already refused an earlier write, its box was shown above, so
    // a refused Show is not reported twice.
    if (!WriteSettingInt(machine, QStringLiteral("TintdeskApp"), QStringLiteral("Show"), accepted ? 0 : -1) &&
        failedFile != machine)
        showFailure(machine);
}

bool CSpotPage::ShowFilePicture(FooButton& button, const QString& path)
{
    const bool loaded = button.LoadButtonPicture(FooButton::PictureAsLoaded, path);
    // The frameless, text-free look is set whether or not the picture loaded; only the result
    // tells the caller.
    button.SetButtonKind(FooButton::KindFrameless);
    button.SetTextFlag(false);
    button.SetCentredFlag(false);
    button.SetMultiLineFlag(false);
    button.update();
    return loaded;
}

QStringList CSpotPage::FilesWithExtension(const QString& folder, const QString& extension)
{
    QStringList names;
    for (const std::filesystem::path& file : platform::files::FindFiles(Path(folder), "*.*")) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(file.string()));
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Compares only the text after the last dot: "a.b.ini" gives "INI" and is kept, and a name
        // without a dot is skipped.
        if (dot >= 0 && name.mid(dot + 1).toUpper() == extension)
            names.append(name);
    }
    return names;
}

void CSpotPage::ListMedia()
{
    CreateMediaFolders();
    m_mediaList = FilesWithExtension(MediaFolder(), QStringLiteral("INI"));
}

void CSpotPage::ShowMediaList(const QStringList& names)
{
    if (names.isEmpty())
        return;
    for (const QString& name : names)
        AddString(IDC_MEDIA_LIST, name);
    AddString(IDC_MEDIA_LIST, QString::fromLatin1(kAddEntry));
    int chosen = -1;
    // Stops at the first prefix match, so "Def" selects "Default.ini", and an empty current name
    // selects the first entry.
    for (int i = 0; i < GetCount(IDC_MEDIA_LIST) && chosen < 0; ++i) {
        if (GetLBText(IDC_MEDIA_LIST, i).startsWith(m_strMediaName, Qt::CaseInsensitive))
            chosen = i;
    }
    // With no match, -1 leaves nothing selected, and ChangeMedia then loads nothing.
    SetCurSel(IDC_MEDIA_LIST, chosen);
}

bool CSpotPage::FillMediaList()
{
    SetMediaLabel();
    ResetContent(IDC_MEDIA_LIST);
    ListMedia();
    if (m_mediaList.isEmpty()) {
        // The state just read becomes the first preset; the list offers it even when it could not be written,
        // but then it is not loaded back: a file that is not there would give every default, not that state.
        m_strMediaName = QString::fromLatin1(kDefaultPreset);
        const bool written = SaveMedia(m_strMediaName);
        ShowMediaList({m_strMediaName});
        if (!written) {
            EnablePresetButtons();
            return false;
        }
    } else {
        if (m_strMediaName.isEmpty())
            m_strMediaName = QString::fromLatin1(kDefaultPreset);
        ShowMediaList(m_mediaList);
    }
    return ChangeMedia();
}

QString CSpotPage::ChosenMedia() const
{
    const int chosen = GetCurSel(IDC_MEDIA_LIST);
    // The last entry is always "Add..", so it is never returned as a preset name.
    if (chosen < 0 || chosen == GetCount(IDC_MEDIA_LIST) - 1)
        return {};
    return GetLBText(IDC_MEDIA_LIST, chosen);
}

void CSpotPage::EnablePresetButtons()
{
    const QString chosen = ChosenMedia();
    EnableItem(IDC_SAVE_MEDIA, !chosen.isEmpty());
    EnableItem(IDC_DELETE_MEDIA, !chosen.isEmpty() && chosen != QLatin1String(kDefaultPreset));
}

void CSpotPage::ShowWriteFailure(const QString& name)
{
    ui::AfxMessageBox(QStringLiteral("The media settings could not be written to %1.").arg(MediaFile(name)),
                      ui::MB_ICONERROR);
}

void CSpotPage::OnMediaChanged() { ChangeMedia(); }

bool CSpotPage::ChangeMedia()
{
    const int chosen = GetCurSel(IDC_MEDIA_LIST);
    bool loaded = false;
    if (chosen >= 0 && chosen == GetCount(IDC_MEDIA_LIST) - 1) {
        AddMedia();
    } else if (chosen >= 0) {
        // A preset chosen is loaded; nothing chosen names no preset, and the page keeps its state.
        const QString name = GetLBText(IDC_MEDIA_LIST, chosen);
        ReadMedia(name);
        m_strMediaName = name;
        loaded = true;
    }
    EnablePresetButtons();
    return loaded;
}

void CSpotPage::AddMedia()
{
    // The page's state becomes a new preset; nothing is loaded.
    UpdateData(true);
    CDlgAddMedia dlg(this);
    dlg.DoModal();
    if (dlg.MediaName().isEmpty())
        return;  // "Add.." stays chosen
    // The ".ini" ending lets ListMedia, which keeps only such files, list the new preset again,
    // and ShowMediaList then selects it by this name.
    m_strMediaName = dlg.MediaName() + QStringLiteral(".ini");
    if (!SaveMedia(m_strMediaName))
        ShowWriteFailure(m_strMediaName);
    ResetContent(IDC_MEDIA_LIST);
    ListMedia();
    ShowMediaList(m_mediaList);
}

void CSpotPage::OnBnClickedSaveMedia()
{
    // Pulls the controls into the members first, so the preset gets what the operator sees.
    UpdateData(true);
    const QString name = ChosenMedia();
    if (name.isEmpty())
        return;
    if (SaveMedia(name))
        ui::AfxMessageBox(QStringLiteral("OK"), ui::MB_OK);
    else
        ShowWriteFailure(name);
}

void CSpotPage::OnBnClickedDeleteMedia()
{
    const QString name = ChosenMedia();
    if (name.isEmpty())
        return;
    if (ui::AfxMessageBox(QStringLiteral("Are you sure to delete %1?").arg(name), ui::MB_OKCANCEL) != ui::IDOK)
        return;
    // Only a file of the folder itself: the name is one the folder scan gave, and never a link or a folder.
    const std::filesystem::path file = Path(MediaFile(name));
    std::error_code ec;
    // A missing file or a link is passed over without a message; the error box appears only when
    // remove itself fails.
    if (!name.contains(QLatin1Char('/')) &&
        std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)) &&
        !std::filesystem::remove(file, ec)) {
        ui::AfxMessageBox(QStringLiteral("%1 could not be deleted.").arg(MediaFile(name)), ui::MB_ICONERROR);
    }
    // Refilling reselects and loads "Default.ini"; if the folder is now empty, the page's current
    // state is saved as "Default.ini" first.
    m_strMediaName = QString::fromLatin1(kDefaultPreset);
    FillMediaList();
}
