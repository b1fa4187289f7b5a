// The printer simulator: serves the engine link on TCP, one thread per client connection, with the
// printer's state in a PrinterModel that tests can read and steer.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "printer/PrinterModel.h"

namespace printer {

class PrinterSimulator {
public:
    struct Options {
        std::string address = "127.0.0.1";  // numeric IPv4 address to listen on
        std::uint16_t port = 0;             // 0: any free port (see Port())
        std::filesystem::path dumpFolder;   // empty: no dump
        Switches switches;
    };

    explicit PrinterSimulator(Options options);
    PrinterSimulator() : PrinterSimulator(Options{}) {}
    ~PrinterSimulator();
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    // Starts listening and serving; false when the address cannot be bound.
    bool Start();
    // Closes every connection and stops serving; called by the destructor.
    void Stop();
    std::uint16_t Port() const { return m_port; }

    // State, record and switches (thread-safe).
    PrinterModel& Model() { return m_model; }
    const PrinterModel& Model() const { return m_model; }
    void SetSwitches(const Switches& s) { m_model.SetSwitches(s); }
    Switches GetSwitches() const { return m_model.GetSwitches(); }

    // Closes the link of every connected client now, as a cable pulled out would.
    void DropConnections();
    int ConnectionCount() const;

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Connection& connection);
    void ReapFinished();

    Options m_options;
    PrinterModel m_model;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_acceptThread;
    mutable std::mutex m_connectionsLock;
    std::list<Connection> m_connections;
};

}  // namespace printer
