/*
 * Checks the text helpers of a training run through plain calls on literal strings, with no
 * fixture, window or disk. Some helpers turn numbers into message indexes and file names, others
 * take apart message texts, position lines, scene entries and start fields. A few results are
 * chained, as when the first part from SplitExplanations goes into ReadInfoPosition. Empty or
 * unreadable input is expected to give zero, an empty list or a dash.
 */
#include "app/run_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(RunTextsTest, QuestionMessagesAndCount) {
    EXPECT_EQ(QuestionMessage(1, QuestionPart::Text), 0u);
    // Each question takes four messages, so question 3 starts at (3 - 1) * 4 = 8 and its answers
    // follow at 9.
    EXPECT_EQ(QuestionMessage(3, QuestionPart::Answers), 9u);
    EXPECT_EQ(QuestionMessage(3, QuestionPart::Explanations), 10u);
    EXPECT_EQ(QuestionMessage(3, QuestionPart::Context), 11u);
    // Ten messages hold two questions; the last two are ignored.
    EXPECT_EQ(QuestionCountOf(10), 2);
    EXPECT_EQ(QuestionCountOf(3), 0);
}

TEST(RunTextsTest, AnswerLines) {
    struct Case {
        const char* message;
        bool scene;
        size_t shown;
    };
    const Case cases[] = {
        {"", false, 0},                                                // no line at all
        {"\n", false, 0},                                              // information page
        {"\nA\nB\nC", false, 3}, {"\n1\n2\n3\n4\n5\n6\n7", false, 6},  // seven answers, six shown
        {"scene\nA", true, 0},
    };
    for (const Case& c : cases) {
        const AnswerLines a = ReadAnswerLines(c.message);
        EXPECT_EQ(a.SceneQuestion, c.scene) << c.message;
        EXPECT_EQ(a.Shown.size(), c.shown) << c.message;
    }
    // A blank line between two answers keeps its place, so the numbers of later answers do not
    // shift.
    EXPECT_EQ(ReadAnswerLines("\nOne\n\nThree").Shown.at(1), "");
    EXPECT_EQ(NextQuestionKind(ReadAnswerLines("\nA"), 2), 0);
    EXPECT_EQ(NextQuestionKind(ReadAnswerLines("x"), 0), 1);
    // A scene question turns kind 0 into 1 but leaves a kind of 3 as it is; a plain question sets
    // it back to 0.
    EXPECT_EQ(NextQuestionKind(ReadAnswerLines("x"), 3), 3);
}

TEST(RunTextsTest, ExplanationsAndPanelPosition) {
    const auto e = SplitExplanations("X100 Y50 W200\n## first\n## second");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], "X100 Y50 W200");
    EXPECT_EQ(e[2], "second");
    const InfoPosition p = ReadInfoPosition(e[0]);
    EXPECT_EQ(p.X, 100);
    EXPECT_EQ(p.Y, 50);
    EXPECT_EQ(p.W, 200);
    const InfoPosition two = ReadInfoPosition("X7 Y8");
    EXPECT_EQ(two.X, 7);
    EXPECT_EQ(two.Y, 8);
    EXPECT_EQ(two.W, 0);
    EXPECT_EQ(ReadInfoPosition("Y9").Y, 9);
    EXPECT_EQ(ReadInfoPosition("junk").X, 0);
}

TEST(RunTextsTest, SceneEntries) {
    EXPECT_EQ(SceneEntryScript("LDE#2 TPS0 MTX-"), "#2");
    EXPECT_EQ(SceneEntryAnswer("#2"), 2);
    EXPECT_EQ(SceneEntryScript("LDE- TPS0 MTX-"), "-");
    EXPECT_EQ(SceneEntryScript("LDEVALVE01 TPS1 MTXopen"), "VALVE01");
    EXPECT_EQ(SceneEntryScript(""), "-");
    EXPECT_EQ(SceneEntryAnswer("VALVE01"), 0);
}

TEST(RunTextsTest, FileNames) {
    EXPECT_EQ(StepCataloguePath("GB", "PMP", 1), "MSG\\GB\\PMPSTEP01.MSG");
    EXPECT_EQ(SceneObjectCataloguePath("GB", "PMP", "VALVE"), "MSG\\GB\\PMPVALVE.MSG");
    EXPECT_EQ(UserContextPath("C:\\PROD", 2, 1), "C:\\PROD\\CTX\\CTX002.001");
    EXPECT_EQ(QuestionContextPath("C:\\PROD", "PMP", 1, 3), "C:\\PROD\\CTX\\PMPS01Q03N1.CTX");
}

TEST(RunTextsTest, StartFieldsAndPercent) {
    EXPECT_EQ(StartFirstStep("1#a#X"), 1);
    EXPECT_TRUE(StartCountsStepApart("1#a#X"));
    // The third field switches this on; with two fields it stays off.
    EXPECT_FALSE(StartCountsStepApart("1#a"));
    EXPECT_EQ(StartFirstStep(""), 0);
    // A full score is capped at 99.9, and a maximum of zero gives 0 with no division.
    EXPECT_FLOAT_EQ(ScorePercent(10, 10), 99.9f);
    EXPECT_FLOAT_EQ(ScorePercent(5, 0), 0.0f);
}

}  // namespace
