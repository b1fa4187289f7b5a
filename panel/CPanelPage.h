// What every page of the panel offers the main dialog: the program folder (with the language of the pages
// that show language texts), the printer's address text, the status word, and its buttons kept in step
// with the status word. Each page adds what its own work needs.
#pragma once

#include "common/LanguageContext.h"
#include "kits/CTabPageSSL.h"
#include "panel/PanelStatus.h"

#include <QString>

class CPanelPage : public CTabPageSSL {
    Q_OBJECT
public:
    explicit CPanelPage(const ui::Template& pageTemplate, QWidget* parent = nullptr);

    void SetProgramFolder(const QString& folder);
    void SetProgramFolder(const QString& folder, int languageIndex);
    // Kept for the page; no page reads it.
    void SetAddressString(const QString& address) { m_strAddress = address; }
    void SetPanelStatusPointer(PanelStatusWord* status) { m_pPanelStatus = status; }
    PanelStatusWord* PanelStatusPointer() const { return m_pPanelStatus; }
    // Enables and disables the page's controls for the current status word.
    virtual void OnPanelStatus(int value);

    const QString& ProgramFolder() const { return m_strProgramFolder; }
    const QString& AddressString() const { return m_strAddress; }

protected:
    // ProgramFolder + "/TolvarPR880XT".
    QString DataFolder() const;
    // A settings file below the data folder, e.g. "UserData/MachineInfo.ini".
    QString DataFile(const QString& relative) const;
    QString LanguageText(const char* key);
    void SetPanelStatus(int value)
    {
        if (m_pPanelStatus)
            m_pPanelStatus->store(value);
    }

    QString m_strProgramFolder;
    LanguageContext m_language;
    QString m_strLanguageSection;
    QString m_strAddress;
    PanelStatusWord* m_pPanelStatus = nullptr;
};
