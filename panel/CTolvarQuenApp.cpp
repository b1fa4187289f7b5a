#include "panel/CTolvarQuenApp.h"

#include "panel/CDlgQuen.h"

#include <QApplication>

bool CTolvarQuenApp::InitInstance()
{
    QApplication::setApplicationName(QStringLiteral("TolvarPR880XT"));
    CDlgQuen dlg;
    dlg.DoModal();
    return false;
}
