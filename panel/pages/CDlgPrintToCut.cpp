#include "panel/pages/CDlgPrintToCut.h"

#include "common/FooButton.h"
#include "engine/TolvarPR880XT.h"
#include "panel/pages/SpinStep.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using ui::Kind;
using ui::make;
using Page = CDlgPrintToCut;

// A button beside the name of its image and its Update button, the status line below; the names take the
// free width of their rows, so a name shows whole and its prefix first; the boot buttons under the Add
// buttons; the print-to-cut controls, hidden, last.
const ui::Template kTemplate{
    Page::IDD,
    "",
    440,
    280,
    {
        {Page::IDC_ADD_FIRMWARE, Kind::PushButton, "Add Firmware", 0, {0, 0}, 0, make<FooButton>},
        {Page::IDC_FIRMWARE_NAME, Kind::Edit, "", ui::ReadOnly | ui::Stretch, {0, 1, 1, 3}},
        {Page::IDC_UPDATE_FIRMWARE, Kind::PushButton, "Update", 0, {0, 4}, 0, make<FooButton>},
        {Page::IDC_UPDATE_LOADER, Kind::CheckBox, "Update loader", ui::Hidden, {1, 0, 1, 5}},
        {Page::IDC_FIRMWARE_STATUS, Kind::Label, "", 0, {2, 0, 1, 5}},
        {Page::IDC_ADD_TEST_PATTERN, Kind::PushButton, "Add Test Pattern", 0, {3, 0}, 0, make<FooButton>},
        {Page::IDC_TEST_PATTERN_NAME, Kind::Edit, "", ui::ReadOnly | ui::Stretch, {3, 1, 1, 3}},
        {Page::IDC_UPDATE_TEST_PATTERN, Kind::PushButton, "Update", 0, {3, 4}, 0, make<FooButton>},
        {Page::IDC_TEST_PATTERN_STATUS, Kind::Label, "", 0, {4, 0, 1, 5}},
        {Page::IDC_BOOT_TO_LOADER, Kind::PushButton, "Boot to Loader", 0, {5, 0}, 0, make<FooButton>},
        {Page::IDC_BOOT_TO_FIRMWARE, Kind::PushButton, "Boot to Firmware", ui::Hidden, {6, 0}, 0, make<FooButton>},

        // Print to cut: built, never shown, no function.
        {Page::IDC_LABEL_PRINT_TO_CUT, Kind::Label, "Print to Cut Offset :", ui::Hidden, {7, 0}},
        {Page::IDC_LABEL_ADJUSTMENT, Kind::Label, "Adjustment :", ui::Hidden, {7, 1}},
        {Page::IDC_LABEL_X, Kind::Label, "X :", ui::Hidden, {8, 0}},
        {Page::IDC_OFFSET_X, Kind::Edit, "", ui::Hidden, {8, 1}},
        {Page::IDC_SPIN_X, Kind::UpDown, "", ui::Hidden, {8, 2}},
        {Page::IDC_LABEL_MM_X, Kind::Label, "mm", ui::Hidden, {8, 3}},
        {Page::IDC_LABEL_Y, Kind::Label, "Y :", ui::Hidden, {9, 0}},
        {Page::IDC_OFFSET_Y, Kind::Edit, "", ui::Hidden, {9, 1}},
        {Page::IDC_SPIN_Y, Kind::UpDown, "", ui::Hidden, {9, 2}},
        {Page::IDC_LABEL_MM_Y, Kind::Label, "mm", ui::Hidden, {9, 3}},
        {Page::IDC_LABEL_IMAGE_POSITION, Kind::Label, "Image Position", ui::Hidden, {10, 0}},
        {Page::IDC_IMAGE_POSITION, Kind::Edit, "", ui::Hidden, {10, 1}},
        {Page::IDC_SAVE, Kind::PushButton, "Save", ui::Hidden, {10, 4}, 0, make<FooButton>},
    },
    {
        {Page::IDC_ADD_FIRMWARE, Page::IDC_ADD_TEST_PATTERN},
        {Page::IDC_UPDATE_FIRMWARE, Page::IDC_UPDATE_TEST_PATTERN},
        {Page::IDC_BOOT_TO_LOADER, Page::IDC_BOOT_TO_FIRMWARE},
    },
};

// Add Firmware, Update (firmware), Boot to Firmware, Boot to Loader, Add Test Pattern, Update (test pattern).
// The firmware's Update waits for an image that was read (57); a running job leaves the two Add buttons as
// they are, a chosen image the boot buttons.
const StatusTable kStatusTable{
    {Page::IDC_ADD_FIRMWARE, Page::IDC_UPDATE_FIRMWARE, Page::IDC_BOOT_TO_FIRMWARE, Page::IDC_BOOT_TO_LOADER,
     Page::IDC_ADD_TEST_PATTERN, Page::IDC_UPDATE_TEST_PATTERN},
    {
        {{19, 23, 46, 48, 50, 54, 56, 59, 60, 63, 66}, "101111"},
        {{57}, "11--11"},
        {{18, 22, 45, 47, 49, 55, 62, 64, 65}, "10--10"},
        {{58}, "-000-0"},
    },
};

const char* const kFilter = "Bin File (*.bin)|*.bin|Supports Files (*.*)|*.*||";
const char* const kFirmwarePrefix = "ZaduRodiruFW";
const char* const kLoaderPrefix = "ZaduRodiruLoader";

// The length of an image that can be uploaded: a regular file (opened without waiting on a FIFO or a
// device) of 1 .. TOLVAR_ENGINE_MAX_DATA bytes; -1 for any other file.
qint64 ImageLength(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size > TOLVAR_ENGINE_MAX_DATA)
        return -1;
    return static_cast<qint64>(st.st_size);
}

int OpenImage(const QString& path)
{
    return platform::files::OpenRegularFileNoWait(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

qint64 ImageLength(const QString& path)
{
    const int fd = OpenImage(path);
    const qint64 length = ImageLength(fd);
    if (fd >= 0)
        ::close(fd);
    return length;
}

// The whole image, read to the length the file has when it is opened; false, with `bytes` empty, when the
// file cannot be uploaded (see ImageLength) or gives fewer bytes.
bool ReadImage(const QString& path, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const int fd = OpenImage(path);
    const qint64 length = ImageLength(fd);
    bool whole = length > 0;
    try {
        if (whole)
            bytes.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    for (std::size_t done = 0; whole && done < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            whole = false;
        else
            done += static_cast<std::size_t>(n);
    }
    if (fd >= 0)
        ::close(fd);
    if (!whole)
        std::vector<unsigned char>().swap(bytes);
    return whole;
}

// The part of a file name before its first '-'; empty when it has none.
QString NamePrefix(const QString& fileName)
{
    const qsizetype dash = fileName.indexOf(u'-');
    return dash < 0 ? QString() : fileName.left(dash);
}

// The status line of one image kind and the texts the page shows in it.
struct UploadLine {
    int statusId;
    int nameId;
    const char* read;
    const char* readFail;
    const char* uploadStart;
    const char* uploadComplete;
    const char* uploadFail;
    const char* checkCrc;
    const char* crcIncorrect;
};

const UploadLine kFirmwareLine{Page::IDC_FIRMWARE_STATUS, Page::IDC_FIRMWARE_NAME,        "Read binary file",
                               "Read binary file fail.",  "Upload binary file start....", "Upload binary file complete",
                               "Upload binary file fail", "Firmware check crc",           "Firmware crc incorrect"};

const UploadLine kTestPatternLine{Page::IDC_TEST_PATTERN_STATUS,
                                  Page::IDC_TEST_PATTERN_NAME,
                                  "Read test pattern binary file",
                                  "Read test pattern binary file fail.",
                                  "Upload test pattern binary file start....",
                                  "Upload test pattern binary file complete",
                                  "Upload test pattern binary file fail",
                                  "Test pattern check crc",
                                  "Test pattern crc incorrect"};

const UploadLine& LineOf(bool testPattern) { return testPattern ? kTestPatternLine : kFirmwareLine; }

QString Text(const char* text) { return QString::fromLatin1(text); }

}  // namespace

CDlgPrintToCut::CDlgPrintToCut(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(kStatusTable);
    OnClicked(IDC_ADD_FIRMWARE, &CDlgPrintToCut::OnBnClickedAddFirmware);
    OnClicked(IDC_UPDATE_FIRMWARE, &CDlgPrintToCut::OnBnClickedUpdateFirmware);
    OnClicked(IDC_ADD_TEST_PATTERN, &CDlgPrintToCut::OnBnClickedAddTestPattern);
    OnClicked(IDC_UPDATE_TEST_PATTERN, &CDlgPrintToCut::OnBnClickedUpdateTestPattern);
    OnClicked(IDC_BOOT_TO_LOADER, &CDlgPrintToCut::OnBnClickedBootToLoader);
    OnClicked(IDC_BOOT_TO_FIRMWARE, &CDlgPrintToCut::OnBnClickedBootToFirmware);
    OnClicked(IDC_SAVE, &CDlgPrintToCut::OnBnClickedSave);
    BindSpinStep(*this, IDC_SPIN_X, m_dOffsetX, 0.05, 200.0);
    BindSpinStep(*this, IDC_SPIN_Y, m_dOffsetY, 0.05, 200.0);
}

CDlgPrintToCut::~CDlgPrintToCut()
{
    // The workers use the page; they end before it goes.
    JoinWorkers();
}

// ---- start

bool CDlgPrintToCut::OnInitDialog()
{
    SetDlgItemText(IDC_UPDATE_LOADER, LanguageText("IDS_UPDATE_LOADER"));
    SetRange(IDC_SPIN_X, -200, 200);
    SetRange(IDC_SPIN_Y, -200, 200);
    const std::pair<int, const char*> buttons[] = {
        {IDC_BOOT_TO_LOADER, "IDS_BOOT_TO_LOADER"},
        {IDC_BOOT_TO_FIRMWARE, "IDS_BOOT_TO_FIRMWARE"},
        {IDC_ADD_FIRMWARE, "IDS_ADD_FIRMWARE"},
        {IDC_UPDATE_FIRMWARE, "IDS_UPDATE"},
        {IDC_ADD_TEST_PATTERN, "IDS_ADD_TEST_PATTERN"},
        {IDC_UPDATE_TEST_PATTERN, "IDS_UPDATE"},
        {IDC_SAVE, "IDS_SAVE"},
    };
    for (const auto& [id, key] : buttons)
        SetupPanelButton(*Item<FooButton>(id), LanguageText(key));
    m_dImagePosition = 80.0;
    // The main dialog shows these two again when the job page is switched on.
    ShowItem(IDC_UPDATE_LOADER, false);
    ShowItem(IDC_BOOT_TO_FIRMWARE, false);
    UpdateData(false);
    return true;
}

void CDlgPrintToCut::DoDataExchange(ui::DataExchange& dx)
{
    dx.Check(IDC_UPDATE_LOADER, m_nUpdateLoader);
    dx.Text(IDC_OFFSET_X, m_dOffsetX);
    dx.Text(IDC_OFFSET_Y, m_dOffsetY);
    dx.Text(IDC_IMAGE_POSITION, m_dImagePosition);
}

// ---- choosing an image

void CDlgPrintToCut::OnBnClickedAddFirmware()
{
    SetDlgItemText(IDC_FIRMWARE_STATUS, QString());
    ChooseImage(false);
}

void CDlgPrintToCut::OnBnClickedAddTestPattern()
{
    SetDlgItemText(IDC_TEST_PATTERN_STATUS, QString());
    ChooseImage(true);
}

void CDlgPrintToCut::ChooseImage(bool testPattern)
{
    const UploadLine& line = LineOf(testPattern);
    ui::FileDialog dialog(true, {}, {}, ui::OFN_HIDEREADONLY | ui::OFN_NOCHANGEDIR, Text(kFilter), this);
    // While an upload or a boot switch of this page runs, the status word is the worker's: a file chosen
    // meanwhile must not tell the other pages that the printer is free.
    const auto fileStatus = [this](int value) {
        if (!m_bWorking.load())
            SetPanelStatus(value);
    };
    if (dialog.DoModal() != ui::IDOK) {
        fileStatus(StatusFileNone);
        return;
    }
    if (testPattern) {
        m_strTestPatternPath = dialog.GetPathName();
    } else {
        m_strFirmwarePath = dialog.GetPathName();
        m_strFirmwareFileName = dialog.GetFileName();
    }
    SetDlgItemText(line.nameId, dialog.GetFileName());
    SetDlgItemText(line.statusId, Text(line.read));
    // The image is read whole at its upload; here its length is checked. An unreadable, empty or too large
    // file leaves the status word as it was.
    const qint64 length = ImageLength(dialog.GetPathName());
    if (length < 0) {
        SetDlgItemText(line.statusId, Text(line.readFail));
        return;
    }
    SetDlgItemText(line.statusId, QString::asprintf("File size:%lld", static_cast<long long>(length)));
    fileStatus(StatusFileLoaded);
}

// ---- the handlers that start a worker

bool CDlgPrintToCut::StartWorker(std::function<void()> work)
{
    m_bStop.store(false);
    return BeginOneWorker(*this, m_bWorking, std::move(work));
}

void CDlgPrintToCut::OnBnClickedUpdateFirmware()
{
    if (m_bWorking.load() || !UpdateData(true))
        return;
    const bool loader = m_nUpdateLoader != 0;
    // The prefix is compared exactly, case and all.
    if (NamePrefix(m_strFirmwareFileName) != Text(loader ? kLoaderPrefix : kFirmwarePrefix)) {
        ui::AfxMessageBox(loader ? QStringLiteral("File name incorrect!\n\rPlease check file name "
                                                  "(ZaduRodiruLoader-xxx_Vx.xx-xx.bin) again.")
                                 : QStringLiteral("File name incorrect!\n\rPlease check file name "
                                                  "(ZaduRodiruFW-xxx_Vx.xx-xx.bin) again."),
                          ui::MB_OK);
        return;
    }
    SetDlgItemText(IDC_FIRMWARE_STATUS, QString());
    const int kind = loader ? KindLoader : KindFirmware;
    StartWorker([this, path = m_strFirmwarePath, kind] { UploadThreadProc(false, path, kind); });
}

void CDlgPrintToCut::OnBnClickedUpdateTestPattern()
{
    if (m_bWorking.load())
        return;
    SetDlgItemText(IDC_TEST_PATTERN_STATUS, QString());
    StartWorker([this, path = m_strTestPatternPath] { UploadThreadProc(true, path, KindTestPattern); });
}

void CDlgPrintToCut::OnBnClickedBootToLoader()
{
    if (m_bWorking.load())
        return;
    if (ui::AfxMessageBox(QStringLiteral("Are you sure boot to loader mode?"), ui::MB_OKCANCEL) == ui::IDCANCEL)
        return;
    m_nBootMode = 2;
    StartWorker([this] { BootThreadProc(2); });
}

void CDlgPrintToCut::OnBnClickedBootToFirmware()
{
    if (m_bWorking.load())
        return;
    m_nBootMode = 1;
    StartWorker([this] { BootThreadProc(1); });
}

void CDlgPrintToCut::OnBnClickedSave() {}

void CDlgPrintToCut::OnStopWorkers() { m_bStop.store(true); }

// ---- the workers

// The connect step's "Machine not ready" goes to the firmware line, "Tcp connect fail" to the job's own.
void CDlgPrintToCut::UploadThreadProc(bool testPattern, QString path, int kind)
{
    const UploadLine& line = LineOf(testPattern);
    // A printer that is not ready still gets the image; only a failed connection stops here.
    CommandJobSteps(*this, m_nOpenResult, IDC_FIRMWARE_STATUS, line.statusId, {}, [&] {
        SetDlgItemText(line.statusId, Text(line.read));
        std::vector<unsigned char> image;
        if (!ReadImage(path, image)) {
            SetDlgItemText(line.statusId, Text(line.readFail));
            return;
        }
        SetDlgItemText(line.statusId, Text(line.uploadStart));
        const int sent = FwWData(image.data(), static_cast<int>(image.size()), kind);
        std::vector<unsigned char>().swap(image);
        if (sent) {
            SetDlgItemText(line.statusId, Text(line.uploadComplete));
            PollUpload(testPattern);
        } else {
            // The printer did not take the image: there is no upload to follow.
            SetDlgItemText(line.statusId, Text(line.uploadFail));
        }
    });
}

void CDlgPrintToCut::PollUpload(bool testPattern)
{
    const UploadLine& line = LineOf(testPattern);
    const std::uint32_t started = platform::clock::GetTickCount();
    std::uint32_t changed = started;
    int lastState = -1;
    int lastPercent = -1;
    while (!m_bStop.load()) {
        const int state = FwRStatus();
        int percent = 0;
        if (state == 4 || state == 5)
            percent = FwRPercentage();
        // A printer that no longer answers ends the polling at once.
        if (state < 0 || percent < 0)
            break;
        switch (state) {
        case 2: SetDlgItemText(line.statusId, Text(line.checkCrc)); break;
        case 3: SetDlgItemText(line.statusId, Text(line.crcIncorrect)); break;
        case 4: SetDlgItemText(line.statusId, QString::asprintf("Erasing %d%c", percent, '%')); break;
        case 5: SetDlgItemText(line.statusId, QString::asprintf("Updating %d%c", percent, '%')); break;
        case 6: SetDlgItemText(line.statusId, QStringLiteral("Update complete, reboot machine")); break;
        default: break;
        }
        platform::clock::Sleep(kPollPauseMs);
        if (state == 3 || state == 6)
            return;
        const std::uint32_t now = platform::clock::GetTickCount();
        if (state != lastState || percent != lastPercent) {
            lastState = state;
            lastPercent = percent;
            changed = now;
        }
        // The tick wraps; the differences count right across it.
        if (static_cast<std::uint32_t>(now - changed) >= kStandStillMs ||
            static_cast<std::uint32_t>(now - started) >= kPollingMs)
            break;
    }
    if (!m_bStop.load())
        SetDlgItemText(line.statusId, QStringLiteral("Update timeout"));
}

void CDlgPrintToCut::BootThreadProc(int mode)
{
    CommandJobSteps(*this, m_nOpenResult, IDC_FIRMWARE_STATUS, IDC_FIRMWARE_STATUS, {}, [this, mode] {
        const int done = FwBootMode(mode);
        SetDlgItemText(IDC_FIRMWARE_STATUS, done ? QString::asprintf("Send cmd(%d), success", mode)
                                                 : QString::asprintf("Send cmd(%d), fail", mode));
    });
}
