// The spot colour tool's folder for one test: a temporary program folder laid out as installed (the media
// settings' folder and the shipped preview pictures), named by TOLVAR_PROGRAM_FOLDER while the test runs.
// Message boxes answer themselves; settings are read back through the same profile calls the tool uses.
#pragma once

#include "common/SettingValue.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestInput.h"
#include "tests/support/TempFolder.h"
#include "tests/tintdesk/JobHost.h"
#include "tintdesk/CDlgAddMedia.h"
#include "tintdesk/CTolvarQuenTintdeskApp.h"
#include "tintdesk/CTolvarQuenTintdeskDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tintdesk_test {

namespace fs = std::filesystem;

inline QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A key's value as the tool would read it, or "<missing>".
inline std::string Value(const fs::path& file, const char* section, const char* key)
{
    return ReadSettingRaw(Q(file), QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("<missing>"))
        .toStdString();
}

// Writes a key, making the file's folders first.
inline void SetValue(const fs::path& file, const char* section, const char* key, const std::string& value)
{
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(
        WriteSettingText(Q(file), QString::fromUtf8(section), QString::fromUtf8(key), QString::fromStdString(value)))
        << file << " " << section << " " << key;
}

class ToolFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::test::EnableAutoAnswers();
        ui::test::ClearMessages();
        fs::create_directories(folder / "UserData/MediaType");
        fs::create_directories(folder / "TestPattern/Varnish/Preview/Braille");
        for (const char* picture :
             {"TestPattern/Varnish/Preview/Default.jpg", "TestPattern/Varnish/Preview/Braille/BrailleFlat.jpg",
              "TestPattern/Varnish/Preview/Braille/BrailleArc.jpg"})
            fs::copy_file(fs::path(TOLVAR_DATA_SOURCE_DIR) / picture, folder / picture);
        setenv("TOLVAR_PROGRAM_FOLDER", folder.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("TOLVAR_PROGRAM_FOLDER"); }

    fs::path MachineInfo() const { return folder / "UserData/MachineInfo.ini"; }
    fs::path Media() const { return folder / "UserData/MediaType/Default.ini"; }
    fs::path VarnishPresets() const { return folder / "UserData/MediaType/SpotVSetting"; }
    fs::path WhitePresets(int dpi) const { return folder / "UserData/MediaType/SpotWSetting" / std::to_string(dpi); }

    testsupport::TempFolder folder;
};

// Ends the window a test made, if it made one.
template <class Window>
void EndWindow(std::unique_ptr<Window>& window)
{
    if (window)
        window->DestroyWindow();
    window.reset();
}

// The tool's main dialog made as its program makes it, once the host has written its inputs. Making another
// ends the one before.
class MainDialogTest : public ToolFolder {
protected:
    CTolvarQuenTintdeskDlg& Start()
    {
        EndWindow(dlg);
        CTolvarQuenTintdeskApp::RegisterBitmaps();
        dlg = std::make_unique<CTolvarQuenTintdeskDlg>();
        dlg->CreateModeless();
        return *dlg;
    }
    void TearDown() override
    {
        EndWindow(dlg);
        ToolFolder::TearDown();
    }

    JobHost host;
    std::unique_ptr<CTolvarQuenTintdeskDlg> dlg;
};

// A page of the tool made as the main dialog makes it: the inputs handed over by `handOver`, then created
// (here as a window of its own). Making another ends the one before.
template <class Page>
class PageTest : public ToolFolder {
protected:
    Page& Create(const std::function<void(Page&)>& handOver)
    {
        EndWindow(page);
        page = std::make_unique<Page>();
        handOver(*page);
        page->CreateModeless();
        return *page;
    }
    void TearDown() override
    {
        EndWindow(page);
        ToolFolder::TearDown();
    }

    std::unique_ptr<Page> page;
};

// Answers the add-media dialog that the next action opens: `answer` runs on the open dialog (type a name,
// press OK or Cancel) once it is shown.
inline void AnswerAddMedia(std::function<void(CDlgAddMedia&)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dlg = qobject_cast<CDlgAddMedia*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr) << "the add-media dialog is not open";
        answer(*dlg);
        if (dlg->Result() < 0)
            dlg->EndDialog(ui::IDCANCEL);  // a step that left it open: never hang the test
    });
}

// Types `name` and presses OK; Cancel when `name` is null.
inline void AddMediaNamed(const char* name)
{
    AnswerAddMedia([name](CDlgAddMedia& dlg) {
        if (name) {
            dlg.Item<QLineEdit>(CDlgAddMedia::IDC_EDIT_MEDIA_NAME)->setText(QString::fromUtf8(name));
            dlg.Item<QAbstractButton>(ui::IDOK)->click();
        } else {
            dlg.Item<QAbstractButton>(ui::IDCANCEL)->click();
        }
    });
}

}  // namespace tintdesk_test
