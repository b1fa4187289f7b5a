// Draws windows into PNG files on the offscreen platform, with one screen of 1280 x 800 pixels.
//
// render_panel OUT.png [LANGUAGE] [TAB]: the panel's main dialog, connected to an in-process printer simulator
// (the README's picture); with TAB, every page switched on and that tab shown.
//
// render_panel --all DIR: every window of the five programs, for a reviewer to look at side by side:
//   panel-<en|de|zh>-<NN>-<page class>.png  each tab of the panel, every page switched on, in English, German
//                                           and Traditional Chinese; the firmware page with an image of each
//                                           kind chosen
//   tintdesk-spot-varnish*.png, tintdesk-spot-white*.png (the states that show or hide controls),
//   tintdesk-add-media.png
//   markset.png, markset-about.png, notebell.png, glazer.png, glazer-picture.png (a picture loaded)
// The tools' texts are fixed English texts that do not follow the panel's language: they are drawn once.
#include "common/FooButton.h"
#include "glazer/CDlgGlazor.h"
#include "glazer/CTolvarGlazerApp.h"
#include "kits/CTabCtrlSSL.h"
#include "markset/CAboutDlg.h"
#include "markset/CTolvarMarksetApp.h"
#include "markset/CTolvarMarksetDlg.h"
#include "notebell/CTolvarNotebellDlg.h"
#include "panel/CDlgQuen.h"
#include "panel/CTolvarQuenApp.h"
#include "platform/profile.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/SimulatorFixture.h"
#include "tests/support/TempFolder.h"
#include "tintdesk/CDlgAddMedia.h"
#include "tintdesk/CTolvarQuenTintdeskApp.h"
#include "tintdesk/CTolvarQuenTintdeskDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

bool Save(QWidget& window, const QString& file)
{
    // Posted layout requests and pictures loaded on the worker land first.
    ui::test::WaitUntil([] { return false; }, 100);
    if (window.grab().toImage().save(file))
        return true;
    std::fprintf(stderr, "render_panel: cannot write %s\n", qPrintable(file));
    return false;
}

void SetKey(const fs::path& file, const char16_t* section, const char16_t* key, const std::u16string& value)
{
    platform::profile::WriteString(file, section, key, value);
}

// The panel in `language`, connected to the simulator, as the README shows it; with `everyPage`, every page
// switched on. `draw` gets the dialog once it is open.
template <class Draw>
bool WithPanel(const std::u16string& language, bool everyPage, Draw draw)
{
    CTolvarQuenApp::RegisterBitmaps();
    testsupport::SimulatorFixture sim;
    SetKey(sim.MachineInfo(), u"AdvanceSettings", u"LanguageID", language);
    SetKey(sim.MachineInfo(), u"AdvanceSettings", u"EnableDlgJob", u"1");
    if (everyPage)
        for (const char16_t* key : {u"EnableDlgCutter", u"EnableDlgInkId", u"EnableDlgPhvCpe"})
            SetKey(sim.MachineInfo(), u"AdvanceSettings", key, u"1");

    CDlgQuen dlg;
    dlg.CreateModeless();
    // The colour offset page's first-connect question: the picture shows the panel without its read.
    ui::test::SetNextAnswer(ui::IDCANCEL);
    dlg.OnBnClickedOpen();
    dlg.UpdateFromPanelStatus();
    ui::test::WaitUntil([] { return false; }, 300);
    const bool ok = draw(dlg);
    dlg.DestroyWindow();
    return ok;
}

bool DrawPanel(const QString& out, const std::u16string& language, int tab)
{
    return WithPanel(language, tab >= 0, [&](CDlgQuen& dlg) {
        if (tab >= 0)
            dlg.TabControl()->setCurrentIndex(tab);
        return Save(dlg, out);
    });
}

// The firmware page with an image of each kind chosen, so that the picture shows their names.
void ChooseFirmwareImages(CDlgQuen& dlg, const testsupport::TempFolder& folder)
{
    const std::pair<const char*, void (CDlgPrintToCut::*)()> images[] = {
        {"ZaduRodiruFW-1.00.bin", &CDlgPrintToCut::OnBnClickedAddFirmware},
        {"TestPattern-1.00.bin", &CDlgPrintToCut::OnBnClickedAddTestPattern}};
    for (const auto& [name, add] : images) {
        const fs::path image = folder / name;
        testsupport::WriteBytes(image, std::string(64, 'Z'));
        ui::test::SetNextFileName(QString::fromStdString(image.string()));
        (dlg.m_dlgPrintToCut.*add)();
    }
}

bool DrawEveryPanelTab(const QDir& dir)
{
    bool ok = true;
    const testsupport::TempFolder images;
    const struct {
        const char16_t* id;
        const char* name;
    } languages[] = {{u"0", "en"}, {u"1", "de"}, {u"2", "zh"}};
    for (const auto& language : languages) {
        ok = WithPanel(language.id, true,
                       [&](CDlgQuen& dlg) {
                           bool drawn = true;
                           ChooseFirmwareImages(dlg, images);
                           CTabCtrlSSL& tabs = *dlg.TabControl();
                           for (int i = 0; i < tabs.count(); ++i) {
                               tabs.setCurrentIndex(i);
                               const QString file = QStringLiteral("panel-%1-%2-%3.png")
                                                        .arg(QLatin1String(language.name))
                                                        .arg(i + 1, 2, 10, QLatin1Char('0'))
                                                        .arg(QLatin1String(tabs.widget(i)->metaObject()->className()));
                               drawn = Save(dlg, dir.filePath(file)) && drawn;
                           }
                           return drawn;
                       }) &&
             ok;
    }
    return ok;
}

// The tools lie in the data folder, which is their program folder. The spot varnish page is drawn in both
// variants and in a mode that hides the colour mixer, the spot white page at both resolutions (braille at
// 1440 dpi): the states that show or hide controls.
bool DrawTintdesk(const QDir& dir, const fs::path& folder)
{
    CTolvarQuenTintdeskApp::RegisterBitmaps();
    const fs::path machine = folder / "UserData/MachineInfo.ini";
    const fs::path media = folder / "UserData/MediaType/Default.ini";
    fs::create_directories(folder / "UserData/MediaType");
    const struct {
        const char16_t* show;
        const char16_t* usePrimer;
        const char16_t* varnishMode;
        const char16_t* dpi;
        int click;
        const char* name;
    } states[] = {
        {u"1", u"0", u"1", u"720", 0, "tintdesk-spot-varnish.png"},
        {u"1", u"0", u"6", u"720", 0, "tintdesk-spot-varnish-hot-foil.png"},
        {u"1", u"1", u"5", u"720", 0, "tintdesk-spot-varnish-primer.png"},
        {u"1", u"1", u"7", u"720", 0, "tintdesk-spot-varnish-primer-cold-foil.png"},
        {u"2", u"0", u"1", u"720", 0, "tintdesk-spot-white.png"},
        {u"2", u"0", u"1", u"1440", CDlgSpotW::IDC_BRAILLE, "tintdesk-spot-white-1440-braille.png"},
    };
    bool ok = true;
    for (const auto& state : states) {
        SetKey(machine, u"TintdeskApp", u"Show", state.show);
        SetKey(machine, u"TintdeskApp", u"ImgWDpi", state.dpi);
        SetKey(machine, u"MBParameters", u"UsePrimerPrintVarnish", state.usePrimer);
        SetKey(media, u"TintdeskV", u"VarnishMode", state.varnishMode);
        // Without presets the page starts in the mode of TintdeskV.
        fs::remove_all(folder / "UserData/MediaType/SpotVSetting");
        CTolvarQuenTintdeskDlg dlg;
        dlg.CreateModeless();
        if (state.click)
            dlg.SpotWhitePage().Item<QAbstractButton>(state.click)->click();
        ok = Save(dlg, dir.filePath(QString::fromLatin1(state.name))) && ok;
        dlg.DestroyWindow();
    }
    CDlgAddMedia add;
    add.CreateModeless();
    ok = Save(add, dir.filePath(QStringLiteral("tintdesk-add-media.png"))) && ok;
    add.DestroyWindow();
    return ok;
}

bool DrawMarkset(const QDir& dir, const fs::path& folder)
{
    CTolvarMarksetApp::RegisterBitmaps();
    const fs::path machine = folder / "UserData/MachineInfo.ini";
    for (const auto& [key, value] : {std::pair{u"PatternNo", u"1"},
                                     {u"ImgH", u"100.25"},
                                     {u"ImgW", u"150.25"},
                                     {u"PosX", u"307.49"},
                                     {u"PosY", u"299.5"},
                                     {u"Show", u"1"}})
        SetKey(machine, u"ShowMarksetApp", key, value);
    CTolvarMarksetDlg dlg;
    dlg.CreateModeless();
    bool ok = Save(dlg, dir.filePath(QStringLiteral("markset.png")));
    CAboutDlg about;
    about.CreateModeless();
    ok = Save(about, dir.filePath(QStringLiteral("markset-about.png"))) && ok;
    about.DestroyWindow();
    dlg.DestroyWindow();
    return ok;
}

bool DrawNotebell(const QDir& dir, const fs::path& folder)
{
    // The popup's window takes its messages in a folder of its own, apart from a popup that may be running.
    ::setenv("TOLVAR_WINMSG_DIR", (folder / "winmsg").c_str(), 1);
    CTolvarNotebellDlg dlg;
    dlg.CreateModeless();
    const auto send = [&](std::uint64_t code, const QString& text) {
        platform::winmsg::CopyData message;
        message.dwData = code;
        message.bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
        dlg.OnPopupCommand(message);
    };
    send(CTolvarNotebellDlg::PopupSetJob, QStringLiteral("Poster A2 glossy"));
    send(CTolvarNotebellDlg::PopupSetProcessing, QStringLiteral("RIP 40%"));
    send(CTolvarNotebellDlg::PopupSetRepeat, QStringLiteral("2/5"));
    const bool ok = Save(dlg, dir.filePath(QStringLiteral("notebell.png")));
    dlg.DestroyWindow();
    ::unsetenv("TOLVAR_WINMSG_DIR");
    return ok;
}

bool DrawGlazer(const QDir& dir, const fs::path& folder)
{
    CTolvarGlazerApp::RegisterBitmaps();
    fs::create_directories(folder / "TestPattern/Varnish/Mark");
    CDlgGlazor dlg;
    dlg.CreateModeless();
    bool ok = Save(dlg, dir.filePath(QStringLiteral("glazer.png")));
    const fs::path picture = folder / "TestPattern/Varnish/Preview/Braille/BrailleArc.jpg";
    ui::test::SetNextFileName(QString::fromStdString(picture.string()));
    dlg.Button(CDlgGlazor::IDC_BTN_ADD_IMAGE)->click();
    ui::test::WaitUntil([&] { return !dlg.WorkersRunning(); }, 20000);
    ok = Save(dlg, dir.filePath(QStringLiteral("glazer-picture.png"))) && ok;
    dlg.DestroyWindow();
    return ok;
}

bool DrawEveryWindow(const QString& out)
{
    QDir dir;
    if (!dir.mkpath(out)) {
        std::fprintf(stderr, "render_panel: cannot make %s\n", qPrintable(out));
        return false;
    }
    dir.setPath(out);
    bool ok = DrawEveryPanelTab(dir);
    // A data folder laid out as installed, the tools' own folder.
    testsupport::SimulatorFixture sim;
    const fs::path data = sim.DataFolder();
    ::setenv("TOLVAR_PROGRAM_FOLDER", data.c_str(), 1);
    ok = DrawTintdesk(dir, data) && ok;
    ok = DrawMarkset(dir, data) && ok;
    ok = DrawNotebell(dir, data) && ok;
    ok = DrawGlazer(dir, data) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool all = argc == 3 && std::string(argv[1]) == "--all";
    if (argc < 2 || (!all && std::string(argv[1]).rfind("--", 0) == 0)) {
        std::fprintf(stderr, "usage: render_panel OUT.png [LANGUAGE] [TAB]\n       render_panel --all DIR\n");
        return 2;
    }
    // The smallest screen the panel is made for, whatever the machine has.
    const testsupport::OffscreenScreen screen(1280, 800);
    setenv("TOLVAR_TEST_DATA", TOLVAR_SOURCE_DIR "/data", 0);
    QApplication app(argc, argv);
    ui::test::EnableAutoAnswers();

    if (all)
        return DrawEveryWindow(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    const std::u16string language = argc > 2 ? QString::fromLocal8Bit(argv[2]).toStdU16String() : u"0";
    const int tab = argc > 3 ? std::atoi(argv[3]) : -1;
    return DrawPanel(QString::fromLocal8Bit(argv[1]), language, tab) ? 0 : 1;
}
