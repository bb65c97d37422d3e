// Longer runs of the shared-file stress than the suite makes: seeds FIRST to LAST, CALLS
// engine calls each, every other seed without power-loss durability; "kills" or "faults"
// keeps only that kind of trouble (with "faults", a process that keeps the write lock while
// another waits for it is still killed, so that the wait ends), "trace" prints every call,
// "snapshots" checks after every call that a copy of the files, as killing every process
// then would leave them, opens sound (it finds where a fault began; it is slow).
//   isam_shared_stress_tool FIRST LAST CALLS [kills|faults] [trace] [snapshots]
#include "isam_shared_stress.h"
#include "support/temp_folder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FIRST LAST CALLS [kills|faults] [trace] [snapshots]\n", argv[0]);
        return 2;
    }
    unsigned first = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    unsigned last = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    int calls = std::atoi(argv[3]);
    bool trace = false, snapshots = false, kills = true, ioFaults = true;
    for (int i = 4; i < argc; ++i) {
        trace = trace || std::strcmp(argv[i], "trace") == 0;
        snapshots = snapshots || std::strcmp(argv[i], "snapshots") == 0;
        kills = kills && std::strcmp(argv[i], "faults") != 0;
        ioFaults = ioFaults && std::strcmp(argv[i], "kills") != 0;
    }
    int failed = 0;
    for (unsigned seed = first; seed <= last; ++seed) {
        orv_test::TempFolder folder;
        isamtest::StressConfig config;
        config.seed = seed;
        config.calls = calls;
        config.durable = seed % 2 == 1;
        config.trace = trace;
        config.snapshots = snapshots;
        config.kills = kills;
        config.ioFaults = ioFaults;
        auto began = std::chrono::steady_clock::now();
        isamtest::StressOutcome outcome = isamtest::SharedStress(folder.Host(), config).Run();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("seed %u (%s): %s in %.1f s: %s\n", seed, config.durable ? "durable" : "unsynced",
                    outcome.passed ? "passed" : "FAILED", seconds, outcome.Summary().c_str());
        if (!outcome.passed) {
            ++failed;
            std::printf("%s\n", outcome.report.c_str());
        }
        std::fflush(stdout);
    }
    std::printf("%u passed, %d failed\n", last - first + 1 - failed, failed);
    return failed ? 1 : 0;
}
