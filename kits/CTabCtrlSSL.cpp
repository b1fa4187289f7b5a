#include "kits/CTabCtrlSSL.h"

#include "kits/CTabPageSSL.h"

#include <QTabBar>

CTabCtrlSSL::CTabCtrlSSL(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &CTabCtrlSSL::OnCurrentChanged);
}

int CTabCtrlSSL::AddTabPage(const QString& title, int index, CTabPageSSL* page)
{
    if (!page)
        return -1;
    const int at = insertTab(index, page, title);
    setCurrentIndex(0);
    return at;
}

CTabPageSSL* CTabCtrlSSL::GetPage(int index) const { return qobject_cast<CTabPageSSL*>(widget(index)); }

int CTabCtrlSSL::WidthForAllTabs() const
{
    // The bar's size hint is the width of all its tabs side by side; the bar starts at the control's left edge.
    return tabBar()->sizeHint().width();
}

void CTabCtrlSSL::OnCurrentChanged(int index)
{
    CTabPageSSL* page = GetPage(index);
    if (page == m_shown)
        return;  // an insertion before the current tab moved its index, not the page shown
    // A page that is being destroyed leaves its tab too; it is no longer a page by then and hears nothing.
    auto* left = qobject_cast<CTabPageSSL*>(static_cast<QObject*>(m_shown.data()));
    m_shown = page;
    if (left)
        left->OnShowWindow(false);
    if (page)
        page->OnShowWindow(true);
}
