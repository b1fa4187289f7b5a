// tolvarmarkset: TolvarMarkset.
#include "markset/CTolvarMarksetDlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TolvarMarkset"));
    CTolvarMarksetDlg dlg;
    dlg.DoModal();
    return 0;
}
