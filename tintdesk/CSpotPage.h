// The base of the spot colour tool's two pages: the tool's own folder and its two settings files, the
// picture button's preview, and the named media presets that both pages keep: settings files of one folder,
// one per media, each holding the page's state in its section "Settings".
//
// A page derived from this class has the "Media type" list 1046 with its label 1047 and the buttons
// "Save settings" 1049 and "Delete media" 1048. The list holds the presets found in the page's folder, in
// the order the folder scan gives them, and "Add.." last; choosing a preset loads it into the page, choosing
// "Add.." asks for a name and saves the page's state as a new preset. The page supplies its folder, what it
// writes into a preset (SaveMedia) and how it loads one (ReadMedia), and fills the list as the last step of
// its start (FillMediaList, with the current preset name emptied).
//
// Save settings and Delete media act only on a preset chosen in the list: with nothing chosen, or "Add.."
// left chosen after a cancelled add, both are disabled and nothing is loaded.
#pragma once

#include "kits/CTabPageSSL.h"

#include <QString>
#include <QStringList>

class FooButton;

class CSpotPage : public CTabPageSSL {
    Q_OBJECT
public:
    enum : int {
        IDC_MEDIA_LIST = 1046,
        IDC_MEDIA_LABEL = 1047,
        IDC_DELETE_MEDIA = 1048,
        IDC_SAVE_MEDIA = 1049,
    };

    // The name of the preset that a page without presets saves its state as, and loads at start.
    static const char* const kDefaultPreset;
    // The last entry of the list.
    static const char* const kAddEntry;

    explicit CSpotPage(const ui::Template& pageTemplate, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Creates the preset folders and lists the presets of the page's folder: every file whose name ends in
    // ".ini" in any case.
    void ListMedia();
    // Fills the list (presets, then "Add.."), saving the page's state as "Default.ini" first when the folder
    // holds no preset; selects the first entry that begins with the current preset name, ignoring case, and
    // runs OnMediaChanged. True when a preset was loaded; false when none was chosen, or when the state could
    // not be written as "Default.ini": the page then keeps the state it had.
    bool FillMediaList();
    // The list's selection changed (by the operator, and at the end of FillMediaList).
    void OnMediaChanged();

    const QStringList& MediaList() const { return m_mediaList; }
    const QString& CurrentMedia() const { return m_strMediaName; }
    // The page's preset folder, ending in a separator.
    virtual QString MediaFolder() const = 0;
    QString MediaFile(const QString& name) const { return MediaFolder() + name; }

protected:
    // The tool's folder (its program's own), read when the page is initialised; the media settings and the
    // machine settings in it.
    const QString& ProgramFolder() const { return m_strProgramFolder; }
    QString MediaSettingsFile() const { return m_strProgramFolder + QStringLiteral("/UserData/MediaType/Default.ini"); }
    QString MachineInfoFile() const { return m_strProgramFolder + QStringLiteral("/UserData/MachineInfo.ini"); }
    // The writes of one store: the first settings file that refused one of them, if any.
    class StoreWrites {
    public:
        // Notes the result of a write to `file`.
        void Note(bool written, const QString& file)
        {
            if (!written && m_failed.isEmpty())
                m_failed = file;
        }
        const QString& Failed() const { return m_failed; }

    private:
        QString m_failed;
    };
    // Answers the host, the last step of a store: Show in the tool's section of the machine settings, "-1"
    // when `cancelled`, "0" otherwise. `failedFile` names the settings file that refused one of the store's
    // writes, if any: the store is then not whole, which an error box says, and Show is "-1", so that the host
    // never takes it as accepted. A Show that cannot be written is said the same way.
    void AnswerHost(bool cancelled, const QString& failedFile) const;

    // Loads the picture file `path` into `button` as it is and draws it alone, without frame or text; false,
    // leaving the button without a picture, when the file is no picture.
    static bool ShowFilePicture(FooButton& button, const QString& path);
    // The names of the files of `folder` whose text after the last "." is `extension` when upper-cased, in
    // the order of the folder scan (by name, ignoring case).
    static QStringList FilesWithExtension(const QString& folder, const QString& extension);

    // Writes the page's state into the preset `name` of its folder; false when a write failed.
    virtual bool SaveMedia(const QString& name) = 0;
    // Loads the preset `name` into the page; a missing key takes its default, written back.
    virtual void ReadMedia(const QString& name) = 0;
    // Creates the folders that ListMedia scans, each only at its last level.
    virtual void CreateMediaFolders() = 0;
    // Sets the label 1047 before the list is filled; the label keeps its template text unless a page says.
    virtual void SetMediaLabel() {}

    void SetCurrentMedia(const QString& name) { m_strMediaName = name; }

private:
    void OnBnClickedSaveMedia();
    void OnBnClickedDeleteMedia();
    // Asks for a name and saves the page's state as that preset, then lists the folder again.
    void AddMedia();
    // Adds `names` and "Add.." to the list (nothing when `names` is empty) and selects the first entry that
    // begins with the current preset name.
    void ShowMediaList(const QStringList& names);
    // The list's entry chosen, when it names a preset; empty for none and for "Add..".
    QString ChosenMedia() const;
    // Loads the preset chosen, or asks for a new one when "Add.." is chosen; true when a preset was loaded.
    bool ChangeMedia();
    // Save settings follows the entry chosen; Delete media too, except for "Default.ini".
    void EnablePresetButtons();
    void ShowWriteFailure(const QString& name);

    QString m_strProgramFolder;
    QStringList m_mediaList;
    QString m_strMediaName;
};
