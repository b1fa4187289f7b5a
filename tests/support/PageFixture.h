// A page of a dialog program against the printer simulator, made the way its main dialog makes it: the
// program folder and address handed over, the window created, the status word's pointer given. Message
// boxes and file dialogs answer automatically, documents are not opened, and sleeps are instant.
//
//   class CutterPageTest : public testsupport::PageFixture<CDlgCutter> {};
//   TEST_F(CutterPageTest, ...) { SetStatus(StatusCutFileChosen); Press(1011); WaitIdle(); ... }
//
// A fixture changes what it needs through the virtual steps: SimulatorOptions (the printer's switches from
// the start), PrepareFolder (settings written before the page reads them), HandOver (what the main dialog
// hands the page before it is created; the folder with language 0 and an address by default) and Connect
// (what it does right after; the status word's pointer by default).
#pragma once

#include "common/LanguageContext.h"
#include "panel/machine/PanelStatus.h"
#include "platform/clock.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TestInput.h"
#include "platform/ui/UiThread.h"
#include "tests/support/PrinterRecord.h"
#include "tests/support/SimulatorFixture.h"

#include <QAbstractButton>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

inline QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

template <class Page>
class PageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::test::EnableAutoAnswers();
        ui::test::ClearMessages();
        ui::test::ClearOpenedDocuments();
        platform::clock::SetInstantSleepForTests(true);
        sim = std::make_unique<SimulatorFixture>(SimulatorOptions());
        PrepareFolder();
        page = std::make_unique<Page>();
        HandOver(*page);
        ASSERT_TRUE(page->CreateModeless());
        Connect(*page);
        SetStatus(StatusConnected);
    }

    void TearDown() override
    {
        if (page)
            page->DestroyWindow();
        page.reset();
        sim.reset();
        platform::clock::SetInstantSleepForTests(false);
    }

    virtual printer::PrinterSimulator::Options SimulatorOptions() { return {}; }
    virtual void PrepareFolder() {}
    virtual void HandOver(Page& p)
    {
        if constexpr (requires { p.SetProgramFolder(QString(), 0); })
            p.SetProgramFolder(Q(sim->ProgramFolder()), 0);
        if constexpr (requires { p.SetAddressString(QString()); })
            p.SetAddressString(QStringLiteral("127.0.0.1:18767"));
    }
    virtual void Connect(Page& p)
    {
        if constexpr (requires { p.SetPanelStatusPointer(&status); })
            p.SetPanelStatusPointer(&status);
    }

    // The status word as the main dialog's timer hands it over.
    void SetStatus(int value)
    {
        status.store(value);
        if constexpr (requires { page->OnPanelStatus(value); })
            page->OnPanelStatus(value);
    }

    // Clicks an enabled button as the operator does.
    void Press(int id)
    {
        auto* button = page->template Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }

    // Chooses a combo box entry as the operator does, so the page's selection handler runs.
    void Choose(int id, int index) { ASSERT_TRUE(ui::test::ChooseComboEntry(*page, id, index)) << id; }

    // Waits, serving the workers' calls, until every worker of the page has ended.
    void WaitIdle(int timeoutMs = 60000)
    {
        ASSERT_TRUE(ui::test::WaitUntil([&] { return !page->WorkersRunning(); }, timeoutMs));
    }

    // Presses a button whose work runs on a worker and waits for it.
    void Run(int id)
    {
        Press(id);
        WaitIdle();
    }

    // Another page on the same folder and settings, handed over, created and connected as the first was.
    std::unique_ptr<Page> SecondPage()
    {
        auto second = std::make_unique<Page>();
        HandOver(*second);
        second->CreateModeless();
        Connect(*second);
        return second;
    }

    // The English text of a key of the panel's language files.
    QString English(const char* key)
    {
        LanguageContext context{0, {}, Q(sim->ProgramFolder())};
        return GetLanguageText(context, QStringLiteral("KOVA_UI"), QString::fromLatin1(key));
    }

    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
    {
        return ui::test::WaitUntil(condition, timeoutMs);
    }

    std::vector<printer::RecordedRequest> Record() { return sim->Model().Record(); }
    std::string Text(int id) { return page->GetDlgItemText(id).toStdString(); }

    PanelStatusWord status{0};
    std::unique_ptr<SimulatorFixture> sim;
    std::unique_ptr<Page> page;
};

}  // namespace testsupport
