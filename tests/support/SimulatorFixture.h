// A program folder and a printer simulator for tests that talk to the printer through the engine library.
//
// The fixture makes a temporary program folder (TOLVAR_PROGRAM_FOLDER points at it while the fixture
// lives) with <folder>/TolvarPR880XT/UserData/ and <folder>/UserData/, copies the installed data files into
// the data folder when TOLVAR_TEST_DATA names them, starts a simulator on a free loopback port and writes
// 127.0.0.1 and that port into TcpSetting Address and Port of the data folder's MachineInfo.ini.
#pragma once

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "printer/PrinterSimulator.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// The engine library's limit of one call (TOLVAR_ENGINE_TIMEOUT_MS, read at each EngineOpen) while it lives;
// called, it gives a multiple of that limit.
class EngineLimit {
public:
    explicit EngineLimit(int ms) : m_ms(ms) { ::setenv("TOLVAR_ENGINE_TIMEOUT_MS", std::to_string(ms).c_str(), 1); }
    ~EngineLimit() { ::unsetenv("TOLVAR_ENGINE_TIMEOUT_MS"); }
    EngineLimit(const EngineLimit&) = delete;
    EngineLimit& operator=(const EngineLimit&) = delete;
    std::chrono::milliseconds operator()(double times = 1.0) const
    {
        return std::chrono::milliseconds(static_cast<long>(m_ms * times));
    }

private:
    int m_ms;
};

class SimulatorFixture {
public:
    explicit SimulatorFixture(printer::PrinterSimulator::Options options = {});
    ~SimulatorFixture();
    SimulatorFixture(const SimulatorFixture&) = delete;
    SimulatorFixture& operator=(const SimulatorFixture&) = delete;

    const std::filesystem::path& ProgramFolder() const { return m_folder.path(); }
    std::filesystem::path DataFolder() const { return m_folder / "TolvarPR880XT"; }
    std::filesystem::path UserData() const { return DataFolder() / "UserData"; }
    std::filesystem::path MachineInfo() const { return UserData() / "MachineInfo.ini"; }

    printer::PrinterSimulator& Printer() { return *m_printer; }
    printer::PrinterModel& Model() { return m_printer->Model(); }
    std::uint16_t Port() const { return m_printer->Port(); }

    // Sets the printer's failure switches (not ready, drop after N lines, stop after N lines, CRC failure,
    // slow replies).
    void SetSwitches(const printer::Switches& switches) { m_printer->SetSwitches(switches); }
    // Points TcpSetting at a loopback port where nothing listens, so EngineOpen answers -7.
    void PointAtNothing();
    // Points TcpSetting at the simulator again.
    void PointAtPrinter();
    // Points TcpSetting at another loopback port (a test's own peer).
    void PointAt(std::uint16_t port) { WriteAddress(port); }

    // Waits, polling, until `condition` holds; false when it still does not after `timeout`.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    void WriteAddress(std::uint16_t port);

    TempFolder m_folder;
    std::optional<std::string> m_previousFolder;
    std::unique_ptr<printer::PrinterSimulator> m_printer;
};

}  // namespace testsupport
