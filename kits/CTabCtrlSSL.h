// The tab control that hosts a dialog's pages.
#pragma once

#include <QPointer>
#include <QTabWidget>

class CTabPageSSL;

class CTabCtrlSSL : public QTabWidget {
    Q_OBJECT
public:
    explicit CTabCtrlSSL(QWidget* parent = nullptr);

    // Inserts a tab titled `title` at `index`, keeps the page, fits it into the tab area and shows the first
    // page. Returns the index of the new tab, or -1 when the page is missing.
    int AddTabPage(const QString& title, int index, CTabPageSSL* page);
    CTabPageSSL* GetPage(int index) const;
    int GetPageCount() const { return count(); }
    // The width the control needs to show every tab title whole, with no scroll arrows.
    int WidthForAllTabs() const;

private:
    // Tells the page that was shown that it is left, and the new current page that it is shown.
    void OnCurrentChanged(int index);

    QPointer<CTabPageSSL> m_shown;
};
