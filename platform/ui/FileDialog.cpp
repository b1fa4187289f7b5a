/*
 * Shows a file open or save dialog on the user-interface thread, or answers it from a queue of
 * paths that tests fill with SetNextFileName. Each DoModal records its filter and initial folder
 * in one process-wide Answers record, guarded by its mutex, for tests to read back. It then takes
 * the oldest queued path, or an empty one (cancel) when test::AutoAnswersEnabled() returns true.
 * The chosen path is kept in m_path, from which the name, title, extension and folder accessors
 * are derived.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"

#include <QFileDialog>
#include <QFileInfo>

#include <deque>
#include <mutex>
#include <optional>

namespace ui {
namespace {

// Shared by DoModal on any thread and the test hooks, so every access holds the mutex; next is
// first in, first out.
struct Answers {
    std::mutex mutex;
    std::deque<QString> next;
    QString lastFilter;
    QString lastFolder;
};

Answers& answers()
{
    static Answers a;
    return a;
}

}  // namespace

FileDialog::FileDialog(bool openFileDialog, const QString& defaultExt, const QString& fileName, unsigned flags,
                       const QString& filter, QWidget* parent)
    : m_open(openFileDialog), m_defaultExt(defaultExt), m_fileName(fileName), m_flags(flags), m_filter(filter),
      m_parent(parent)
{}

QStringList FileDialog::ParseFilter(const QString& filter)
{
    // "Name|patterns|Name|patterns|...": pairs separated by '|', ended by an empty entry ("||"). A name
    // without its patterns, or an empty pattern, ends the list. A name usually shows its patterns already,
    // "Pcl File (*.pcl)": the patterns in its closing parentheses are then the ones the list filters by,
    // so they are not shown twice; any other name gets them appended.
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The i + 1 bound drops a trailing name that has no patterns. For "A|*.a||" the parts are A,
    // *.a, empty, empty: the first pair gives "A (*.a)" and the empty second name ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() || patterns.isEmpty())
            break;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // For "Pcl File (*.pcl)" with patterns "*.pcl;*.pc", this gives "Pcl File " plus "(*.pcl
        // *.pc)", so the name's own parenthesised patterns are replaced.
        if (name.endsWith(QLatin1Char(')')) && open >= 0)
            result << name.left(open) + QLatin1Char('(') + patterns + QLatin1Char(')');
        else
            result << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return result;
}

int FileDialog::DoModal()
{
    std::optional<QString> answer;
    {
        Answers& a = answers();
        std::lock_guard lock(a.mutex);
        a.lastFilter = m_filter;
        a.lastFolder = m_initialFolder;
        // Popping under the lock means two concurrent calls never take the same queued answer.
        if (!a.next.empty()) {
            answer = a.next.front();
            a.next.pop_front();
        }
    }
    // An empty answer returns IDCANCEL below.
    if (!answer && test::AutoAnswersEnabled())
        answer = QString();
    if (answer) {
        m_path = *answer;
        return m_path.isEmpty() ? IDCANCEL : IDOK;
    }

    QString chosen;
    RunOnUiThread([&] {
        QFileDialog dialog(m_parent);
        dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Only an open dialog can require an existing file; a save dialog always accepts any name.
        dialog.setFileMode(m_open ? ((m_flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile)
                                  : QFileDialog::AnyFile);
        const QStringList filters = ParseFilter(m_filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (!m_defaultExt.isEmpty())
            dialog.setDefaultSuffix(m_defaultExt);
        if (!m_initialFolder.isEmpty())
            dialog.setDirectory(m_initialFolder);
        if (!m_fileName.isEmpty())
            dialog.selectFile(m_fileName);
        // The overwrite confirmation stays on only when OFN_OVERWRITEPROMPT is set.
        if (!m_open && !(m_flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A rejected dialog, or one with no selection, leaves chosen empty, which returns
        // IDCANCEL.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().front();
    });
    m_path = chosen;
    return m_path.isEmpty() ? IDCANCEL : IDOK;
}

QString FileDialog::GetFileName() const { return QFileInfo(m_path).fileName(); }

QString FileDialog::GetFileTitle() const
{
    const QString name = GetFileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "report.tar.gz" the title is "report.tar" and the extension "gz"; with no dot the title
    // is the whole name and the extension is empty.
    return dot < 0 ? name : name.left(dot);
}

QString FileDialog::GetFileExt() const
{
    const QString name = GetFileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileDialog::GetFolderPath() const { return QFileInfo(m_path).path(); }

namespace test {

void SetNextFileName(const QString& path)
{
    std::lock_guard lock(answers().mutex);
    answers().next.push_back(path);
}

QString LastFileDialogFilter()
{
    std::lock_guard lock(answers().mutex);
    return answers().lastFilter;
}

QString LastFileDialogFolder()
{
    std::lock_guard lock(answers().mutex);
    return answers().lastFolder;
}

}  // namespace test
}  // namespace ui
