// tolvarnotebell: the job message popup.
#include "notebell/CTolvarNotebellDlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TolvarNotebell"));
    CTolvarNotebellDlg dlg;
    dlg.DoModal();
    return 0;
}
