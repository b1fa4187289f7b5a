// The open/save file dialog, with the framework's filter strings ("Name|*.ext;*.ext2|Other|*.*||"), which
// tests answer in advance.
#pragma once

#include "platform/ui/Template.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

constexpr unsigned OFN_READONLY = 0x1;
constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
constexpr unsigned OFN_HIDEREADONLY = 0x4;
constexpr unsigned OFN_NOCHANGEDIR = 0x8;
constexpr unsigned OFN_ALLOWMULTISELECT = 0x200;
constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

class FileDialog {
public:
    FileDialog(bool openFileDialog, const QString& defaultExt = {}, const QString& fileName = {},
               unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const QString& filter = {},
               QWidget* parent = nullptr);

    void SetInitialFolder(const QString& folder) { m_initialFolder = folder; }
    int DoModal();  // IDOK or IDCANCEL

    QString GetPathName() const { return m_path; }  // the full path
    QString GetFileName() const;                    // the name with its extension
    QString GetFileTitle() const;                   // the name without its extension
    QString GetFileExt() const;                     // the extension without the dot
    QString GetFolderPath() const;

    // The filter string as Qt name filters ("Name (*.ext *.ext2)"); entries that are not whole pairs are
    // dropped, so a malformed string gives fewer entries, never garbage.
    static QStringList ParseFilter(const QString& filter);

private:
    bool m_open;
    QString m_defaultExt;
    QString m_fileName;
    unsigned m_flags;
    QString m_filter;
    QWidget* m_parent;
    QString m_initialFolder;
    QString m_path;
};

namespace test {

// Answers the next file dialog with `path`; an empty path cancels it. With auto answers on (see
// MessageBox.h) a dialog with no queued answer is cancelled.
void SetNextFileName(const QString& path);
QString LastFileDialogFilter();
QString LastFileDialogFolder();

}  // namespace test
}  // namespace ui
