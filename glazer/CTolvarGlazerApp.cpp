#include "glazer/CTolvarGlazerApp.h"

#include "glazer/CDlgGlazor.h"
#include "kits/ResourceBitmaps.h"

#include <QApplication>

void CTolvarGlazerApp::RegisterBitmaps()
{
    for (int id : {CDlgGlazor::IDR_MAINFRAME, CDlgGlazor::IDB_ROTATE_0, CDlgGlazor::IDB_ROTATE_90,
                   CDlgGlazor::IDB_ROTATE_180, CDlgGlazor::IDB_ROTATE_270, CDlgGlazor::IDB_INVERT})
        RegisterResourceBitmapFile(id, QStringLiteral(":/glazer/%1.png").arg(id));
}

bool CTolvarGlazerApp::InitInstance()
{
    QApplication::setApplicationName(QStringLiteral("TolvarGlazer"));
    // The framework's registry key; nothing is stored under it.
    QApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    RegisterBitmaps();
    CDlgGlazor dlg;
    dlg.DoModal();
    return false;
}
