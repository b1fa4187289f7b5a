// tintdesk: Tintdesk.
#include "tintdesk/CTolvarQuenTintdeskDlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintdesk"));
    CTolvarQuenTintdeskDlg dlg;
    dlg.DoModal();
    return 0;
}
