// Three processes on one file, killed inside their calls and failing their writes and syncs
// by seeded patterns, each answer held against what earlier calls acknowledged: nothing
// acknowledged is lost, nothing failed appears, no key is written twice, and the file
// opens sound at the end. The same seeds give the same run; the tool makes longer ones.
#include "isam_shared_stress.h"
#include "isam_test_support.h"

#include <cstdio>
#include <vector>

using isamtest::IsamTest;

namespace {

struct StressRun {
    unsigned seed;
    int calls;
    bool kills = true;
    bool ioFaults = true;
};

class IsamSharedStress : public IsamTest, public ::testing::WithParamInterface<StressRun> {};

TEST_P(IsamSharedStress, NoAcknowledgedChangeIsLostAndNoFailedOneAppears) {
    const StressRun& run = GetParam();
    isamtest::StressConfig config;
    config.seed = run.seed;
    config.calls = run.calls;
    config.durable = config.seed % 2 == 1;
    config.kills = run.kills;
    config.ioFaults = run.ioFaults;
    isamtest::StressOutcome outcome = isamtest::SharedStress(dir_, config).Run();
    std::printf("seed %u: %s\n", config.seed, outcome.Summary().c_str());
    const char* mode = !run.kills ? " faults" : !run.ioFaults ? " kills" : "";
    EXPECT_TRUE(outcome.passed) << outcome.report << "A longer look: isam_shared_stress_tool " << config.seed << " "
                                << config.seed << " " << run.calls << mode << " trace";
}

std::vector<StressRun> Seeds() {
    std::vector<StressRun> runs;
    for (unsigned seed = 1; seed <= 12; ++seed) runs.push_back({seed, 1200});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Seeds, IsamSharedStress, ::testing::ValuesIn(Seeds()));

// The tool's runs that found faults, each long enough to pass the call that found it (the
// suite's seed 4 found one too; 1788, one in the judge: a locked read stopped inside its
// call holds the lock another is refused).
INSTANTIATE_TEST_SUITE_P(Found, IsamSharedStress,
                         ::testing::Values(StressRun{27, 200}, StressRun{39, 1100}, StressRun{87, 200},
                                           StressRun{161, 100, false, true}, StressRun{1788, 200}));

}  // namespace
