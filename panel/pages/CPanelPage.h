// What every page of the panel offers the main dialog: the program folder (with the language of the pages
// that show language texts), the printer's address text, the status word, and its buttons kept in step
// with the status word. Each page adds what its own work needs.
#pragma once

#include "common/LanguageContext.h"
#include "kits/CTabPageSSL.h"
#include "panel/machine/PanelStatus.h"

#include <QString>

#include <utility>
#include <vector>

// A page's status table: which of its controls each status value enables and disables.
//
// The rows are looked up in order and the first that names the value sets the controls; a value that no row
// names changes nothing. A row's states hold one character per control of the table, in the table's order:
// '1' enabled, '0' disabled, '-' left as it is; a row of a single character sets every control alike.
struct StatusRow {
    std::vector<int> values;  // the values the row names
    const char* states = "";
    int from = 0;  // with to >= from, the row also names every value from `from` to `to`
    int to = -1;

    bool Names(int value) const;
};

struct StatusTable {
    std::vector<int> ids;  // the controls the table sets
    std::vector<StatusRow> rows;

    // The row that names `value`; nullptr when none does.
    const StatusRow* RowOf(int value) const;
};

// The table five pages share: their controls are disabled while a job of any page runs or the printer is not
// connected, and enabled when the job ended or the printer answered.
StatusTable BusyStatusTable(std::vector<int> ids);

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
    // Enables and disables the page's controls for the current status word, by the page's status table.
    virtual void OnPanelStatus(int value);

    const QString& ProgramFolder() const { return m_strProgramFolder; }
    // While `texts` is set (the main dialog sets it while it creates its pages), LanguageText takes the
    // page's texts from it instead of reading the language file for each; nullptr goes back to reading.
    void UseLanguageTexts(const LanguageTexts* texts) { m_languageTexts = texts; }
    const QString& AddressString() const { return m_strAddress; }

protected:
    // ProgramFolder + "/TolvarPR880XT".
    QString DataFolder() const;
    // A settings file below the data folder, e.g. "UserData/MachineInfo.ini".
    QString DataFile(const QString& relative) const;
    QString LanguageText(const char* key);
    // The table OnPanelStatus follows; a page sets it in its constructor. Without one nothing changes.
    void SetStatusTable(StatusTable table) { m_statusTable = std::move(table); }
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

private:
    StatusTable m_statusTable;
    const LanguageTexts* m_languageTexts = nullptr;
};
