// The KEST offset page: built by the main dialog, never shown. It chooses the varnish over-coat percentage
// and the varnish mark of the current media from the list of mark previews, saves both into the media
// settings, and can start a varnish test print (command 7). Its X and Y offsets are hidden and never
// stored.
//
// The main dialog hands the page neither its folder nor the status word; without the folder the page reads
// and writes no file and lists no marks, without the status word its worker sets none.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <QStringList>

#include <atomic>

class CDlgKestOffset : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 139;
    enum ControlId {
        IDC_STATUS = 1010,  // not in the dialog: the page's status texts are not shown
        IDC_LABEL_IMAGE_POSITION = 1021,
        IDC_IMAGE_POSITION = 1022,
        IDC_LABEL_ADJUSTMENT = 1046,
        IDC_TEST_PRINT = 1047,
        IDC_LABEL_X = 1048,
        IDC_LABEL_KEST_OFFSET = 1049,
        IDC_LABEL_Y = 1050,
        IDC_OFFSET_X = 1051,
        IDC_SPIN_X = 1052,
        IDC_OFFSET_Y = 1053,
        IDC_SPIN_Y = 1054,
        IDC_LABEL_MM_X = 1055,
        IDC_LABEL_MM_Y = 1056,
        IDC_SAVE = 1077,
        IDC_PICTURE = 1146,
        IDC_MARK_LIST = 1148,
        IDC_OVER_COAT = 1149,
        IDC_LABEL_INK_PERCENTAGE = 1150,
    };
    static constexpr int kTestPrintCommand = 7;

    explicit CDlgKestOffset(QWidget* parent = nullptr);
    ~CDlgKestOffset() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Handlers.
    void OnMarkListChanged();
    void OnBnClickedSave();
    void OnBnClickedTestPrint();

    // State, for tests.
    int SelectedRow() const { return m_nSelectedRow; }
    const QStringList& MarkNames() const { return m_markNames; }
    int LinkResult() const { return m_nLinkResult.load(); }

private:
    QString PreviewFolder() const;  // empty while the page has no folder
    QString MediaFile() const;      // the same
    void FillMarkList();
    // Shows the preview of `row`, or Default.jpg for -1.
    void ShowPicture(int row);
    void TestPrintThreadProc();

    QStringList m_markNames;
    QStringList m_markFiles;  // the preview file of each name, as the folder spells it
    QString m_strMarkName;
    std::atomic<int> m_nLinkResult{0};
    std::atomic<bool> m_bWorking{false};
    int m_nCommand = kTestPrintCommand;
    int m_nOverCoat = 200;
    int m_nSelectedRow = -1;

    // Exchanged with the controls.
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    double m_dImagePosition = 0.0;
};
