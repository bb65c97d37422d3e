// Three processes on one file, killed inside their calls and failing their writes and syncs
// by seeded patterns, each answer held against what earlier calls acknowledged: nothing
// acknowledged is lost, nothing failed appears, no key is written twice, and the file
// opens sound at the end. The same seeds give the same run; the tool makes longer ones.
#include "isam_shared_stress.h"
#include "isam_test_support.h"

#include <cstdio>

using isamtest::IsamTest;

namespace {

constexpr int Calls = 1200;

class IsamSharedStress : public IsamTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(IsamSharedStress, NoAcknowledgedChangeIsLostAndNoFailedOneAppears) {
    isamtest::StressConfig config;
    config.seed = GetParam();
    config.calls = Calls;
    config.durable = config.seed % 2 == 1;
    isamtest::StressOutcome outcome = isamtest::SharedStress(dir_, config).Run();
    std::printf("seed %u: %s\n", config.seed, outcome.Summary().c_str());
    EXPECT_TRUE(outcome.passed) << outcome.report << "A longer look: isam_shared_stress_tool " << config.seed << " "
                                << config.seed << " " << Calls << " trace";
}

INSTANTIATE_TEST_SUITE_P(Seeds, IsamSharedStress, ::testing::Range(1u, 13u));

}  // namespace
