// The worked example of the authoring guide, as its build leaves it: one step of three
// questions (an information page and two answer questions), the group TEAM A with ANNE MARIE
// and LUC, whose password is PUMP. The program runs it on a fresh copy, with its own
// pictures (BMP/RES) beside it as they come with the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/runtime/byte_order.h"
#include "support/product_run_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* DataFolder = "MINI/GB";
constexpr int Questions = 3;
// Points of each question; the information page is never scored.
constexpr int32_t FullPoints[Questions] = {0, 10, 20};

class ExampleProduct : public orv_test::ProductRunTest {
protected:
    void Start(const std::string& flags) {
        temp.MakeDirs("BMP/RES");
        fs::copy(fs::path(ORV_PROGRAM_DIR) / "BMP" / "RES", temp.Host("BMP/RES"), fs::copy_options::recursive);
        StartProgram(ORV_EXAMPLE_DIR, flags);
        ASSERT_EQ(ui::Application->Tag(), 1) << "start-up did not finish";
        ui::test::AdvanceClock(3000);
        ASSERT_TRUE(UsrList->Visible());
    }
};

TEST_F(ExampleProduct, AutomaticModeRunsTheStepToItsEnd) {
    // One answer a second, no splash.
    ASSERT_NO_FATAL_FAILURE(Start("-x1 -w"));
    Choose("ANNE MARIE");
    ASSERT_EQ(UsrList->Tag(), 1 * 256 + 1);

    // The run's end leaves the stored record with no run; automatic mode then starts the same
    // trainee again, who saves nothing before the first answer.
    UserRecord anne{};
    for (int second = 0; second < 5 * 60 && anne.FirstStep != 2; ++second) {
        ui::test::AdvanceClock(1000);
        anne = Stored(DataFolder, 1, 1);
    }
    ASSERT_EQ(anne.FirstStep, 2) << "the run did not end within five minutes";
    EXPECT_TRUE(systemBoxes.empty()) << systemBoxes.front();
    EXPECT_EQ(anne.RunState, -1);
    EXPECT_EQ(anne.Step, 1);
    EXPECT_EQ(anne.Question, Questions);
    EXPECT_EQ(anne.QuestionTotal, Questions);
    EXPECT_EQ(anne.MaxScore, FullPoints[1] + FullPoints[2]);

    const std::string score = temp.Read(std::string(DataFolder) + "/SCO001.001");
    ASSERT_EQ(score.size(), 16u + 24u * Questions);
    const auto at = [&score](int block, int q) {
        return static_cast<int32_t>(rt::LoadLe32(&score[16 + 4 * (block * Questions + q)]));
    };
    EXPECT_EQ(rt::LoadLe32(&score[0]), static_cast<uint32_t>(Questions));
    EXPECT_EQ(static_cast<int32_t>(rt::LoadLe32(&score[8])), -1) << "step 1 is done";
    enum Block { Points, MaxPoints, Reserved, Seconds, Views, States };
    int32_t gained = 0;
    for (int q = 0; q < Questions; ++q) {
        SCOPED_TRACE("question " + std::to_string(q + 1));
        EXPECT_EQ(at(Views, q), 1);
        EXPECT_EQ(at(MaxPoints, q), FullPoints[q]);
        EXPECT_EQ(at(States, q), q == 0 ? 0 : 3);
        if (q == 0) {
            EXPECT_EQ(at(Points, q), -1);
            continue;
        }
        EXPECT_TRUE(at(Points, q) == 0 || at(Points, q) == FullPoints[q]) << at(Points, q);
        gained += at(Points, q);
    }
    EXPECT_EQ(anne.Score, gained);
    // Each answer saved the scene.
    EXPECT_TRUE(temp.Exists("CTX/CTX001.001"));
}

TEST_F(ExampleProduct, BothUsersAreNewAndLucGetsInWithHisPasswordOnly) {
    ASSERT_NO_FATAL_FAILURE(Start("-i -e -w"));
    ASSERT_EQ(UsrList->ListView->Items()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const ui::TListItem* item = UsrList->ListView->Items()->Item(i);
        SCOPED_TRACE(item->SubItems()->Strings(2));
        EXPECT_EQ(item->SubItems()->Strings(3), "New");
    }

    password = "PIPE";
    Choose("LUC");
    EXPECT_EQ(UsrList->Tag(), -1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you LUC?", "Password", "The password is wrong."}));

    // The prompt upper-cases what is typed.
    boxes.clear();
    password = "pump";
    Choose("LUC");
    ASSERT_EQ(UsrList->Tag(), 1 * 256 + 2);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].rfind("Welcome to the pump training.", 0), 0u) << boxes[2];
    PlayScene();
    EXPECT_TRUE(OrvWin->BitBtn1->Enabled()) << "the information page can be left";
    EXPECT_TRUE(systemBoxes.empty()) << systemBoxes.front();
}

}  // namespace
