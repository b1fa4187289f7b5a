// pr880sim: a stand-in printer for the panel, serving the engine link on TCP until it is interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printer/PrinterSimulator.h"

namespace {

void Usage(std::FILE* to) {
    std::fputs(
        "usage: pr880sim [--listen ADDRESS:PORT] [--dump DIR] [--not-ready] [--drop-after N]\n"
        "                [--stop-after N] [--crc-fail] [--slow MS]\n"
        "  --listen ADDRESS:PORT  numeric IPv4 address and port to serve (default 127.0.0.1:18767)\n"
        "  --dump DIR             write job headers, channel rasters (PBM), cut files and uploads into DIR\n"
        "  --not-ready            answer not ready and refuse jobs, commands, cuts and test prints\n"
        "  --drop-after N         close the link once N lines of a job have arrived\n"
        "  --stop-after N         ask the job to stop once N lines have arrived\n"
        "  --crc-fail             let every upload end in \"CRC incorrect\"\n"
        "  --slow MS              wait MS milliseconds before every reply\n",
        to);
}

bool ParseCount(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < 0 || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    printer::PrinterSimulator::Options options;
    options.port = 18767;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--not-ready") {
            options.switches.notReady = true;
        } else if (arg == "--crc-fail") {
            options.switches.crcFail = true;
        } else if (arg == "--listen" && hasValue) {
            const std::string value = argv[++i];
            const auto colon = value.rfind(':');
            int port = 0;
            if (colon == std::string::npos || !ParseCount(value.c_str() + colon + 1, port) || port > 65535) {
                std::fprintf(stderr, "pr880sim: bad --listen value\n");
                return 2;
            }
            options.address = value.substr(0, colon);
            options.port = static_cast<std::uint16_t>(port);
        } else if (arg == "--dump" && hasValue) {
            options.dumpFolder = argv[++i];
        } else if ((arg == "--drop-after" || arg == "--stop-after" || arg == "--slow") && hasValue) {
            int value = 0;
            if (!ParseCount(argv[++i], value)) {
                std::fprintf(stderr, "pr880sim: bad %s value\n", arg.c_str());
                return 2;
            }
            (arg == "--drop-after" ? options.switches.dropAfterLines
             : arg == "--stop-after" ? options.switches.stopAfterLines
                                     : options.switches.slowMs) = value;
        } else {
            Usage(stderr);
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    printer::PrinterSimulator simulator(options);
    // Nobody reads the record of a simulator run by hand: raster lines, which would make it grow by a
    // record for every line of every job for as long as it runs, are only counted.
    simulator.Model().SetRecordLines(false);
    if (!simulator.Start()) {
        std::fprintf(stderr, "pr880sim: cannot listen on %s:%u\n", options.address.c_str(),
                     static_cast<unsigned>(options.port));
        return 1;
    }
    std::printf("pr880sim: listening on %s:%u\n", options.address.c_str(), static_cast<unsigned>(simulator.Port()));
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    simulator.Stop();
    return 0;
}
