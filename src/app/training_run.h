// The training run without its window: the group and progress records, the run log and the
// question on screen, and what the run decides and records as the trainee answers and moves.
// The clock (wall time in seconds) and the random generator come in as arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/run_question_state.h"
#include "app/run_scoring.h"
#include "app/run_steps.h"
#include "records/training_records.h"
#include "records/user_log.h"

class TBFile;
class rmIsam;

// Set at start-up when the program runs from a CD-ROM drive: nothing of a run is saved then.
extern uint8_t RunFromCD;

// Reports a step catalogue that did not load while the steps are set up.
using MissingStep = std::function<void(int32_t step)>;

class TrainingRun {
public:
    GroupRecord GroupRec{};
    UserRecord UserRec{};
    // Null while no run is open.
    std::unique_ptr<UserLog> RunLog;
    QuestionState Question;
    // Where the run keeps its records: the user file its progress record was read from (its
    // base path) and that file's folder, which holds the score file. Taken when the run opens
    // and kept to its end, whatever the user list opens meanwhile (a language switch refills it).
    std::string UserFileBase;
    std::string DataFolder;

    bool IsOpen() const { return RunLog != nullptr; }

    // Opens the run log for the progress record just read from UserFile, whose file and folder
    // the run keeps; a record without a run gets the values of a new one, with tries from
    // Evaluate=.
    void Open(int32_t evaluate);
    void Close() { RunLog.reset(); }

    // The step set-up from Start=: the run continues when its first field names the record's
    // first step, else the steps are counted anew. A step catalogue that does not load is
    // reported; when counting anew only with debug, and then the step is passed over.
    void SetUpSteps(std::string_view start, bool debug, const MissingStep& missing);

    // Moves to the next question, finishing the step and beginning the next where it must;
    // the question state starts afresh. False when a step to begin had no catalogue.
    bool MoveOn(std::string_view randomGroups, int32_t evaluate, const StepDraw& draw, const StepCounter& count);
    // Whether the run is over once the step's catalogue has been loaded (or not).
    bool IsOver(bool loaded, bool stepsApart) const;
    // The end of a run: the record stays at the last question of its last step, with no run.
    void Finish();
    // The question has been presented at now: its time starts and it counts one more view.
    void Presented(int32_t now);

    // Scores Question.ChosenAnswer at now; readCount is the scene's ReadMetrixValue count.
    AnswerOutcome Answer(int32_t now, int32_t readCount);
    // The history line of the answer just scored, when the run writes one.
    void WriteHistory(TBFile& file, uint32_t options, std::string_view directory) const;

    void StepBack(int32_t count);

    // The trainee leaves the question on screen unanswered (Stop, closing the window): its
    // time counts, the run steps back so that the next start presents it again, and progress
    // and score are saved. False when the score file could not be written.
    bool Abandon(int32_t now, rmIsam* server);

    // A fixed run, or one from a CD, saves nothing: no progress, score or scene.
    static bool SavesNothing();
    // The progress record on the record server first, then in the user file; a record not
    // found is not written.
    void SaveProgress(rmIsam* server) const;
    // False when the score file could not be written; nothing to save is no failure.
    bool SaveScore() const;
    // False when the score file of a continued run could not be read.
    bool RestoreScore();
    std::string ScoreFile() const;
};
