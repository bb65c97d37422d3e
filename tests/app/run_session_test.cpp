/*
 * Drives the training window through whole runs: logging in, answering, going back, stopping,
 * resuming and finishing. Start logs the user in, Key gives a button answer and Press sets the
 * reply to a coming box; results are read from the controls, win->Run, the stored user record, the
 * score file and the history. Timed behaviour is driven by AdvanceClock, so no test has to wait.
 * Scene questions have no buttons, so their tests set Run.Question.ChosenAnswer and call
 * EvaluateAnswer directly.
 */
#include <cstring>

#include "app/run_fixture.h"

namespace {

// A score file is a 16-byte header followed by blocks of n int32 values. With n = 3, block 1,
// index 1 lies at 16 + 4 * (3 + 1) = 32. Block 0 holds the points, 1 the maximum points and 3 the
// seconds. Nothing is checked against the length, so assert the file's size first. The copy by
// memcpy avoids reading an int32 from an address that may not be aligned for it.
int32_t BlockValue(const std::string& score, int n, int block, int index) {
    int32_t value = 0;
    std::memcpy(&value, score.data() + 16 + 4 * (block * n + index), 4);
    return value;
}

// The closing question asked during the start pause: the list, which stays on top, would
// cover it when the start timer shows it, so it waits until the question is answered No.
TEST_F(RunTest, TheUserListWaitsForABoxOpenWhenItIsDue) {
    win->Show();
    win->Timer->SetEnabled(true);
    std::vector<bool> listShownUnderBox;
    // The hook runs while the closing question is open. Moving the clock by the whole start
    // interval makes the list fall due underneath the box, which is the moment being tested.
    ui::SetModalHook([&](ui::TForm& form) {
        ui::test::AdvanceClock(StartTimerInterval);
        listShownUnderBox.push_back(UsrList->Visible());
        form.SetModalResult(ui::mrNo);
    });
    win->Close();
    EXPECT_EQ(listShownUnderBox, std::vector<bool>{false});
    // The postponed list comes up through the event loop, so pending events must run before it is
    // looked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(win->Visible());
    EXPECT_TRUE(UsrList->Visible());
}

// The step has three pages: a question for 10 points, one for 5 and an information page. Answering
// the first rightly and the second wrongly gives 10 out of 15.
TEST_F(RunTest, RunFromFirstQuestionToTheEnd) {
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Welcome");
    EXPECT_EQ(win->Run.UserRec.Question, 1);
    EXPECT_EQ(win->Label40->Text(), "Which valve?");
    EXPECT_TRUE(win->Button3->Visible());
    EXPECT_FALSE(win->Button4->Visible());
    EXPECT_TRUE(win->Button1->Enabled());  // the skipped scene has ended
    // Next stays disabled until the question has been answered, here and again on the second
    // question.
    EXPECT_FALSE(win->BitBtn1->Enabled());

    Key('2');
    EXPECT_EQ(win->Panel2->Text(), "Right, 10 points");
    EXPECT_TRUE(win->BitBtn1->Enabled());
    EXPECT_TRUE(win->PanelInfo->Visible());
    EXPECT_EQ(win->InfoText->Text(), "Yes, B");
    EXPECT_EQ(win->PanelInfo->Left(), 100);
    EXPECT_EQ(win->PanelInfo->Top(), 50);
    EXPECT_EQ(win->PanelInfo->Width(), 200);
    // The record on disk has the points already, before Next is clicked; a run broken off here
    // would keep them.
    EXPECT_EQ(Stored().Score, 10);

    win->BitBtn1->Click();
    EXPECT_EQ(win->Label40->Text(), "Pressure?");
    Key('3');  // no third answer: nothing happens
    EXPECT_FALSE(win->BitBtn1->Enabled());
    Key('1');
    EXPECT_EQ(win->Panel2->Text(), "Answer 1 is wrong");
    EXPECT_EQ(win->InfoText->Text(), "Too low");
    // An empty placement line keeps the previous explanation's top and centres the panel
    // over the scene, the 708 pixels left of the question panel.
    EXPECT_EQ(win->PanelInfo->Top(), 50);
    EXPECT_EQ(win->PanelInfo->Left(), (708 - win->PanelInfo->Width()) / 2);

    win->BitBtn1->Click();
    EXPECT_EQ(win->Label40->Text(), "Well done");
    EXPECT_FALSE(win->Button1->Visible());
    EXPECT_TRUE(win->BitBtn1->Enabled());  // an information page may be left at once

    win->BitBtn1->Click();
    EXPECT_EQ(boxes.back(), "Training finished");
    EXPECT_EQ(win->Run.RunLog, nullptr);
    const UserRecord done = Stored();
    EXPECT_EQ(done.RunState, RunNone);
    EXPECT_EQ(done.Score, 10);
    EXPECT_EQ(done.MaxScore, 15);
    // The end of step 1 moves the stored first step on to 2, yet a new login after a finished run
    // begins at step 1 again, as FinishedRunStartsAnew checks.
    EXPECT_EQ(done.FirstStep, 2);
    const std::string score = ScoreFile();
    ASSERT_EQ(score.size(), UserLog::ScoreFileSize(3));
    EXPECT_EQ(BlockValue(score, 3, 0, 0), 10);
    // A wrong answer stores 0, while -1 marks a question without a score; the maximum of 5 is
    // entered for the wrong answer too.
    EXPECT_EQ(BlockValue(score, 3, 0, 1), 0);
    EXPECT_EQ(BlockValue(score, 3, 0, 2), -1);  // the information page is never scored
    EXPECT_EQ(BlockValue(score, 3, 1, 1), 5);
    EXPECT_EQ(BlockValue(score, 3, 5, 0), 3);
    // The pair after the question number is the right answer and the chosen one, so 2:1 records a
    // wrong answer 1 where 2 was right. The information page adds no line.
    EXPECT_EQ(History(), "#F7 E1 Q1 2:2 N3 PMP\n#F8 E1 Q2 2:1 N3 PMP\n");
}

TEST_F(RunTest, StatusBarShowsGroupUserStepAndScore) {
    Start();
    Key('2');
    ui::TStatusPanels* panels = win->StatusBar->Panels();
    ASSERT_GE(panels->Count(), 5);
    // A status bar in simple mode shows a single text in place of its panels, so the texts below
    // would not be seen.
    EXPECT_FALSE(win->StatusBar->SimplePanel());
    EXPECT_EQ(panels->Items(0)->Text(), "Group Pumps");
    EXPECT_EQ(panels->Items(1)->Text(), "Anna");
    EXPECT_EQ(panels->Items(2)->Text(), "Step 1");
    EXPECT_EQ(panels->Items(3)->Text(), "Score 10");
    EXPECT_GT(panels->Items(0)->Width(), 40);
}

// Escape acts as the Stop button, so it has to obey that button's state: no question is asked and
// the run stays open.
TEST_F(RunTest, EscapeDoesNothingWhileStopIsDisabled) {
    Start();
    win->BitBtn2->SetEnabled(false);
    const size_t shown = boxes.size();
    char escape = 27;
    win->FormKeyPress(win, escape);
    EXPECT_EQ(boxes.size(), shown);
    EXPECT_NE(win->Run.RunLog, nullptr);
}

// The window is destroyed and opened again, so what it knows afterwards comes from the files: the
// question number and score from the user record, the points of the first question from the score
// file. The history is continued, not started anew.
TEST_F(RunTest, InterruptedRunResumesAtTheNextQuestion) {
    Start();
    Key('2');
    CloseWindow();
    OpenWindow();
    boxes.clear();
    Start();
    EXPECT_TRUE(boxes.empty());  // no welcome for a run in progress
    EXPECT_EQ(win->Run.UserRec.Question, 2);
    EXPECT_EQ(win->Label40->Text(), "Pressure?");
    ASSERT_NE(win->Run.RunLog, nullptr);
    EXPECT_EQ(win->Run.RunLog->Points[0], 10);
    EXPECT_EQ(win->Run.UserRec.Score, 10);
    Key('2');
    EXPECT_EQ(History(), "#F7 E1 Q1 2:2 N3 PMP\n#F8 E1 Q2 2:2 N3 PMP\n");
}

TEST_F(RunTest, RunFromCdSavesNothingAndResumesWithEmptyBlocks) {
    Start();
    Key('2');
    CloseWindow();
    OpenWindow();
    // Set after the first answer has been saved, so that there is something to resume. The record
    // still gives question 2, but the saved blocks are not read, hence the -1.
    RunFromCD = 1;
    Start();
    EXPECT_EQ(win->Run.UserRec.Question, 2);
    EXPECT_EQ(win->Run.RunLog->Points[0], -1);
    Key('2');
    // This is a global, so it is put back for the tests that follow. The right answer to question
    // 2 would have made the score 15 had it been saved.
    RunFromCD = 0;
    EXPECT_EQ(Stored().Score, 10);  // the progress record was not rewritten
}

TEST_F(RunTest, ScoreFileOfNoQuestionsIsLeftEmptyAndReported) {
    Start();
    // No real step has zero questions, so the total is forced to 0 to make the save fail.
    win->Run.UserRec.QuestionTotal = 0;
    boxes.clear();
    win->SaveScore();
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so a result of 0 means that
    // the text begins with these words.
    EXPECT_EQ(boxes[0].rfind("Score file wr ", 0), 0u) << boxes[0];
    EXPECT_EQ(ScoreFile(), "");
}

TEST_F(RunTest, EmptyStartSettingBeginsAtTheFirstStep) {
    AppConfig.Set(CfgStart, "");
    Start();
    EXPECT_EQ(win->Run.UserRec.FirstStep, 1);
    EXPECT_EQ(win->Run.UserRec.Step, 1);
    EXPECT_EQ(win->Label40->Text(), "Which valve?");
}

TEST_F(RunTest, FinishedRunStartsAnew) {
    Start();
    Key('1');
    // Each round answers if an answer is still due and then clicks Next. Round one leaves question
    // 1, already answered; round two answers question 2 and leaves it; round three leaves the
    // information page, which has no buttons, and so ends the run.
    for (int k = 0; k < 3; ++k) {
        if (win->Button1->Visible() && win->Button1->Enabled() && !win->BitBtn1->Enabled()) Key('1');
        win->BitBtn1->Click();
    }
    ASSERT_EQ(Stored().RunState, RunNone);
    boxes.clear();
    Start();
    EXPECT_EQ(win->Run.UserRec.Question, 1);
    EXPECT_EQ(win->Run.UserRec.Score, 0);
    EXPECT_EQ(win->Run.UserRec.FirstStep, 1);
    EXPECT_EQ(win->Run.RunLog->Points[0], -1);
}

// Going back takes the counter from 2 to 0, and presenting a question moves it on to 1. The new
// answer replaces the points of question 1, but its maximum is added again: 10 + 10 = 20.
TEST_F(RunTest, PrevPresentsTheQuestionAgainAndScoresItAfresh) {
    Start();
    Key('1');
    win->BitBtn1->Click();
    ASSERT_EQ(win->Run.UserRec.Question, 2);
    win->BitBtn8->Click();
    EXPECT_EQ(win->Run.UserRec.Question, 1);
    EXPECT_EQ(win->Label40->Text(), "Which valve?");
    Key('2');
    EXPECT_EQ(win->Run.UserRec.Score, 10);
    EXPECT_EQ(win->Run.UserRec.MaxScore, 20);
    EXPECT_EQ(win->Run.RunLog->MaxPoints[0], 20);
}

TEST_F(RunTest, StopStepsBackOverAnUnansweredQuestionAndSaves) {
    Start();
    Key('2');
    win->BitBtn1->Click();
    // The reply is 7 for No and 6 for Yes; each is set before the action that opens the box.
    Press(7);  // No: nothing happens
    win->BitBtn2->Click();
    EXPECT_NE(win->Run.RunLog, nullptr);
    Press(6);
    char escape = 27;
    win->FormKeyPress(win, escape);
    EXPECT_EQ(win->Run.RunLog, nullptr);
    EXPECT_EQ(UsrList->Tag(), NoRunTag);
    EXPECT_FALSE(win->Panel1->Visible());
    const UserRecord stopped = Stored();
    EXPECT_EQ(stopped.RunState, RunInProgress);
    // Question 2 was on show but unanswered, so the stored number goes back to 1. A login goes on
    // with the question after the stored one, which is why question 2 appears again and is not
    // skipped.
    EXPECT_EQ(stopped.Question, 1);
    // The next start presents the unanswered question again.
    Start();
    EXPECT_EQ(win->Label40->Text(), "Pressure?");
}

TEST_F(RunTest, BadContextLinesStopThePresentationBeforeTheScene) {
    // The first line breaks off after PT10. The second has the form of the lines that the scene
    // tests below use with success, but 300 in the brackets where they have 200.
    for (const char* line : {"K[2100:200] BR2 PT10", "K[2100:300] BR2 PT10 LDE- F7 P0:[-]"}) {
        WriteStep({{"Broken", "\nA\nB", "", line}});
        boxes.clear();
        Start();
        // Asserted, because calling back() on an empty vector is undefined.
        ASSERT_FALSE(boxes.empty()) << line;
        EXPECT_NE(boxes.back().find("Bad context line"), std::string::npos) << line;
        EXPECT_FALSE(win->Panel1->Visible()) << line;
        EXPECT_FALSE(win->Button1->Enabled()) << line;
        EXPECT_FALSE(win->BitBtn1->Enabled()) << line;
        // A null RunLog stands for no run, so the next round logs in without the halted run behind
        // it.
        win->Run.RunLog.reset();
    }
}

TEST_F(RunTest, TriesLeftEndTheStep) {
    AppConfig.Set(CfgEvaluate, "1");
    UserRecord fresh = Stored();
    // With a run in progress the login would resume it; RunNone makes it begin a step, which is
    // when the number of tries is taken from the setting.
    fresh.RunState = RunNone;
    ASSERT_TRUE(RewriteUserRecord(*UserFile, fresh));
    Start();
    EXPECT_EQ(win->Run.UserRec.TriesLeft, 1);
    Key('1');
    EXPECT_EQ(win->Run.UserRec.TriesLeft, 0);
    // The one try is spent, so Next ends the training although two pages were not yet shown.
    win->BitBtn1->Click();
    EXPECT_EQ(boxes.back(), "Training finished");
}

TEST_F(RunTest, AutomaticModeAnswersAndMovesOnWithTheClock) {
    OptionFlags |= OPT_AUTO;
    win->AnswerDelay = 2;
    win->Timer->SetInterval(2000);
    // The timer is pointed at the automatic handler by hand. One tick then answers the question
    // and the next tick moves on, which gives the two steps of 2000 ms below.
    win->Timer->OnTimer = [this](ui::TObject* s) { win->AutoAnswerTimer(s); };
    Start();
    EXPECT_TRUE(boxes.empty());  // no welcome box in automatic mode
    EXPECT_TRUE(win->Timer->Enabled());
    ui::test::AdvanceClock(2000);
    // The maximum rises by 10 for a right or a wrong answer, so it proves that the question was
    // scored whichever answer was given.
    EXPECT_EQ(win->Run.UserRec.MaxScore, 10);
    EXPECT_TRUE(win->BitBtn1->Enabled());
    ui::test::AdvanceClock(2000);
    EXPECT_EQ(win->Run.UserRec.Question, 2);
    EXPECT_EQ(History(), "");  // automatic answers write no history
}

TEST_F(RunTest, AutomaticPaceFromTheOptionsNeitherWrapsNorTurnsNegative) {
    // In milliseconds 4294968 seconds would wrap past 32 bits to 704, and 2147484 seconds would
    // exceed INT32_MAX by 353 and turn negative. The third number does not fit 32 bits even as
    // seconds. All three must end at MaxAnswerDelay.
    for (const char* flag : {"-x4294968", "-x2147484", "-x99999999999"}) {
        SCOPED_TRACE(flag);
        // The scan state is cleared so that each flag is read as if for the first time.
        ResetOptionScans();
        OptionFlags = 0;
        AppConfig.Set(CfgFlag, flag);
        win->ScanFlagOptions();
        win->Timer->SetEnabled(true);
        win->CommencerClick(win->Timer);
        EXPECT_EQ(win->Timer->Interval(), static_cast<unsigned>(MaxAnswerDelay) * 1000u);
        EXPECT_LE(win->Timer->Interval(), static_cast<unsigned>(INT32_MAX));
    }
}

TEST_F(RunTest, ClosingOnAnUnansweredQuestionAddsItsTimeOnTheOneClock) {
    Start();
    // The 7000 ms pass on the test clock while question 1 is open, and closing must enter them as
    // 7 seconds in block 3 although no answer was given.
    ui::test::AdvanceClock(7000);
    Press(6);
    bool canClose = true;
    win->FormCloseQuery(win, canClose);
    EXPECT_TRUE(canClose);
    const std::string score = ScoreFile();
    const int n = Stored().QuestionTotal;
    // Six blocks of 4-byte values make 24 bytes for each question, after the 16-byte header.
    ASSERT_EQ(score.size(), 16u + 24u * static_cast<size_t>(n));
    EXPECT_EQ(BlockValue(score, n, 3, 0), 7);  // Seconds of the first question
}

TEST_F(RunTest, HistoryIsWrittenOnlyInsideTheProgramAndProductFolders) {
    Start();
    Key('2');
    // Written lines may still be buffered; without the flush the comparison at the end could miss
    // one.
    HistoryFile.Flush();
    const std::string written = History();
    ASSERT_FALSE(written.empty());
    // A group folder that Language= or the product code led outside.
    const std::filesystem::path outside = std::filesystem::path(temp.Host()).parent_path() / "outside-history";
    // The path enters PROD and climbs two levels, which leads to the parent of the temporary
    // folder, the same place that outside names on the host.
    GroupFile->Dir = temp.Win("PROD\\..\\..\\outside-history");
    win->Run.RunLog.reset();
    Start();
    Key('2');
    HistoryFile.Flush();
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(History(), written) << "nothing goes into the last run's file either";
    // The checks above are EXPECTs, which do not leave the test, so a folder created by a failing
    // run is still removed.
    std::filesystem::remove_all(outside);
}

TEST_F(RunTest, ScoreIsWrittenOnlyInsideTheProgramAndProductFolders) {
    // A user folder that the product code led outside.
    const std::filesystem::path outside = std::filesystem::path(temp.Host()).parent_path() / "outside-score";
    UserFile->Dir = temp.Win("PROD\\..\\..\\outside-score");
    Start();
    Key('2');
    EXPECT_FALSE(std::filesystem::exists(outside));
    std::filesystem::remove_all(outside);
}

TEST_F(RunTest, SceneQuestionIsSolvedInTheSceneAndHalvedByWrongAnswers) {
    // An entry holds the text, the answers, the explanations and the context line. BR gives the
    // right answer and PT the points; "scene" in place of a list of answers makes it a scene
    // question.
    WriteStep({{"Open the right valve", "scene", "", "K[2100:200] BR2 PT9 LDE- F1 P0:[-]"},
               {"Which valve?", "\nA\nB", "", "K[2100:200] BR1 PT4 LDE- F2 P0:[-]"}});
    Start();
    EXPECT_EQ(win->Run.UserRec.QuestionKind, 1);
    EXPECT_FALSE(win->Button1->Visible());
    EXPECT_FALSE(win->BitBtn1->Enabled());  // a scene question must be solved first
    for (int wrong = 0; wrong < 2; ++wrong) {
        // The feedback box shows the caption of this label, which is how the check on the last box
        // recognises it.
        win->Label->SetCaption("Valve 1");
        win->Run.Question.ChosenAnswer = 1;
        win->EvaluateAnswer();
    }
    // Two wrong answers halve 9 to 4 and then to 2, and the question stays up. The right answer
    // earns those 2, against a maximum of the full 9.
    EXPECT_EQ(win->Run.Question.Points, 2);
    EXPECT_EQ(win->Run.UserRec.Retries, 2);
    EXPECT_EQ(boxes.back(), "Valve 1");
    EXPECT_EQ(win->Run.UserRec.Question, 1);
    win->Run.Question.ChosenAnswer = 2;
    win->EvaluateAnswer();
    // Solved: the next question follows at once.
    EXPECT_EQ(win->Run.UserRec.Question, 2);
    EXPECT_EQ(win->Run.UserRec.QuestionKind, 0);
    EXPECT_EQ(win->Run.RunLog->Points[0], 2);
    EXPECT_EQ(win->Run.RunLog->MaxPoints[0], 9);
    EXPECT_EQ(win->Run.UserRec.Score, 2);
    EXPECT_EQ(win->Run.UserRec.MaxScore, 9);
}

// A run left while a scene answer's feedback box is up (the program ended, the workstation
// switched off) keeps that answer: its history line and progress are saved before the box.
TEST_F(RunTest, ASceneAnswerIsSavedBeforeItsFeedbackBoxShows) {
    WriteStep({{"Open the right valve", "scene", "", "K[2100:200] BR2 PT9 LDE- F1 P0:[-]"},
               {"Which valve?", "\nA\nB", "", "K[2100:200] BR1 PT4 LDE- F2 P0:[-]"}});
    Start();
    std::vector<std::string> historyShown;
    std::vector<int32_t> retriesShown;
    std::vector<int32_t> scoreShown;
    // The hook reads the files while the box is still open, so it sees exactly what would remain
    // if the program ended there.
    ui::SetModalHook([&](ui::TForm& form) {
        historyShown.push_back(History());
        const UserRecord stored = Stored();
        retriesShown.push_back(stored.Retries);
        scoreShown.push_back(stored.Score);
        form.SetModalResult(ui::mrOk);
    });
    for (const int32_t chosen : {1, 2}) {
        win->Label->SetCaption("Valve " + std::to_string(chosen));
        win->Run.Question.ChosenAnswer = chosen;
        win->EvaluateAnswer();
    }
    EXPECT_EQ(historyShown,
              (std::vector<std::string>{"#F1 E1 Q1 2:1 N3 PMP\n", "#F1 E1 Q1 2:1 N3 PMP\n#F1 E1 Q1 2:2 N3 PMP\n"}));
    // The wrong answer is stored as one retry; the right one clears the retries and brings 4
    // points, 9 halved once.
    EXPECT_EQ(retriesShown, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(scoreShown, (std::vector<int32_t>{0, 4}));
}

// Answer 1 is wrong here, since the right one is 2, and repeating it could not solve the scene.
// The timer therefore stops after one attempt and the question stays up.
TEST_F(RunTest, AutomaticModeGivesASceneQuestionAnswerOne) {
    WriteStep({{"Open the right valve", "scene", "", "K[2100:200] BR2 PT9 LDE- F1 P0:[-]"}});
    OptionFlags |= OPT_AUTO;
    win->Timer->SetInterval(1000);
    win->Timer->OnTimer = [this](ui::TObject* s) { win->AutoAnswerTimer(s); };
    Start();
    ui::test::AdvanceClock(1000);
    EXPECT_EQ(win->Run.UserRec.Retries, 1);
    EXPECT_EQ(win->Run.UserRec.Score, 0);
    EXPECT_FALSE(win->Timer->Enabled());  // the run waits for the trainee
    EXPECT_EQ(win->Run.UserRec.Question, 1);
}

}  // namespace
