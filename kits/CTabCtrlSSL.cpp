#include "kits/CTabCtrlSSL.h"

#include "kits/CTabPageSSL.h"

CTabCtrlSSL::CTabCtrlSSL(QWidget* parent) : QTabWidget(parent) {}

int CTabCtrlSSL::AddTabPage(const QString& title, int index, CTabPageSSL* page)
{
    if (!page)
        return -1;
    const int at = insertTab(index, page, title);
    setCurrentIndex(0);
    return at;
}

CTabPageSSL* CTabCtrlSSL::GetPage(int index) const { return qobject_cast<CTabPageSSL*>(widget(index)); }
