// The per-head drive table page (tab "X"): four drive values of each of the eight heads (MaxT, MaxTDs,
// DropSpeed, MinTDs), loaded from the settings files, stepped in their fields, read from the machine, and
// saved into the files and to the machine together. Heads 6 and 7 are not shown but are loaded, saved and
// sent with the rest.
//
// Workers: the read job and the save job. A save sends the table as it was when Save was pressed; a read
// hands the machine's table to the user-interface thread, which shows it.
#pragma once

#include "panel/pages/CPanelPage.h"
#include "panel/machine/CommandFrame.h"

#include <QString>

#include <array>
#include <atomic>
#include <optional>

class CDlgPhVCpe : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 143;
    enum ControlId {
        IDC_STATUS = 1010,
        IDC_HEADER_FIRST = 1037,  // the eight column headers 1037-1044
        IDC_SAVE = 1077,
        IDC_READ = 1078,
        IDC_MODE = 1131,
        IDC_MODE_NOTE = 1251,
        IDC_ROW_LABEL_FIRST = 1252,  // the four row labels 1252-1255
    };

    enum Row { RowMaxT, RowMaxTDs, RowDropSpeed, RowMinTDs, RowCount };
    static constexpr int kHeads = 8;
    static constexpr int kShownHeads = 6;
    // Row-major: the eight MaxT, the eight MaxTDs, the eight DropSpeed, the eight MinTDs.
    using DriveTable = std::array<double, RowCount * kHeads>;
    static constexpr int Index(int row, int head) { return row * kHeads + head; }
    // The field of a row's head; its up-down control has the field's id + 1.
    static int FieldId(int row, int head);

    explicit CDlgPhVCpe(QWidget* parent = nullptr);
    ~CDlgPhVCpe() override;

    bool OnInitDialog() override;

    // Handlers.
    void OnBnClickedRead();
    void OnBnClickedSave();
    void OnSelChangeMode();
    void OnDeltaPosField(int row, int head, int delta);

    // Fills the table from the settings files of the current mode, writing missing keys back, and shows it.
    void LoadDriveTable();
    // Writes the 32 values into their fields, each in its row's format.
    void ShowDriveTable();

    // State, for tests.
    const DriveTable& Table() const { return m_table; }
    int Mode() const { return m_nMode; }

private:
    void ReadThreadProc();
    void SaveThreadProc(const DriveTable& table, int mode);
    // The connect step of both jobs, with the status line cleared first: 1 when the machine is ready;
    // otherwise the status line says so and the job is over after the close step.
    int OpenMachine(std::atomic<int>& openResult);

    // The table from the machine: two requests, heads 0-3 and heads 4-7; nothing when either went unanswered.
    std::optional<DriveTable> ReadDriveTable();
    void SaveDriveTable(const DriveTable& table, int mode);
    // The two write frames of the table, heads 0-3 and heads 4-7; false when a value does not fit its word.
    static bool EncodeDriveTable(const DriveTable& table, CommandFrame& first, CommandFrame& second);
    void SendDriveTable(CommandFrame& first, CommandFrame& second);

    void TakeFieldTexts();
    QString ModeSection(int mode) const;

    DriveTable m_table{};
    int m_nMode = 0;
};
