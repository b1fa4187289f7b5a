// The job message popup: shows the name, processing state and repeat count of the job being processed,
// as the job host pushes them with PopupCommand messages to the window "Job Message".
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/winmsg_endpoint.h"

#include <memory>

class CTolvarNotebellDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    enum ControlId {
        IDC_LABEL_JOB = 1000,
        IDC_LABEL_PROCESSING = 1001,
        IDC_JOB = 1002,
        IDC_PROCESSING = 1003,
        IDC_LABEL_REPEAT = 1004,
        IDC_REPEAT = 1005,
    };
    // PopupCommand codes (dwData).
    enum PopupCode : std::uint64_t {
        PopupClose = 0,
        PopupShow = 1,
        PopupSetJob = 2,
        PopupSetProcessing = 3,
        PopupHideRepeat = 40,
        PopupSetRepeat = 41,
    };

    explicit CTolvarNotebellDlg(QWidget* parent = nullptr);
    ~CTolvarNotebellDlg() override;

    bool OnInitDialog() override;
    // Handles one PopupCommand; the answer is always 0.
    std::int64_t OnPopupCommand(const platform::winmsg::CopyData& message);
    // False when another live window already owns the title.
    bool OwnsTitle() const { return m_endpoint && m_endpoint->isOpen(); }

private:
    void CenterOnScreen();

    std::unique_ptr<platform::winmsg::WindowEndpoint> m_endpoint;
};
