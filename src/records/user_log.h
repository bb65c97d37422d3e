// The run record of the user being trained: step counters, the per-question blocks and the
// score file that carries them between runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TBFile;

// Entries of each per-question block; a score file holds N of them, 0 < N < this.
inline constexpr int32_t UserLogQuestions = 1024;
// Steps whose counters the record and the score file keep.
inline constexpr int UserLogSteps = 2;

using QuestionBlock = std::array<int32_t, UserLogQuestions>;

class UserLog {
public:
    // Indexed by step - 1; use the step accessors below, which bound the step number.
    std::array<int32_t, UserLogSteps> StepQuestions{};
    std::array<int32_t, UserLogSteps> StepDone{};
    // Indexed by StepBase + Question - 1 over the whole run.
    QuestionBlock Points;
    QuestionBlock MaxPoints{};
    QuestionBlock Reserved{};
    QuestionBlock Seconds{};
    QuestionBlock Views{};
    QuestionBlock States{};
    // Stays open after a read until the next one or the destruction.
    std::unique_ptr<TBFile> ScoreFile;

    // Points -1 (never scored), every other entry 0; the score file object made, not open.
    UserLog();
    ~UserLog();
    UserLog(const UserLog&) = delete;
    UserLog& operator=(const UserLog&) = delete;

    // Steps count from 1. A step the record cannot hold has no questions and counts as
    // finished, so a step choice never lands on it; setting it changes nothing.
    int32_t StepQuestionCount(int step) const;
    void SetStepQuestionCount(int step, int32_t count);
    bool StepFinished(int step) const;
    void SetStepFinished(int step, bool finished);

    static bool IsQuestionIndex(int32_t index) { return index >= 0 && index < UserLogQuestions; }
    // The question counts a score file can carry.
    static bool IsScoreCount(int32_t n) { return n > 0 && n < UserLogQuestions; }
    // 16 + 24N.
    static size_t ScoreFileSize(int32_t n);

    // The score file's 16 + 24N bytes for n questions; empty when n is not a score count.
    std::string ScoreBytes(int32_t n) const;
    // Replaces the file whole. False when n is not a score count (the file is then empty) or
    // when the file could not be written (the old file is then as it was).
    bool WriteScore(std::string_view path, int32_t n);
    // Opens an existing file. False when it cannot be opened, when n is not a score count or
    // when the file is shorter than 16 + 24N bytes; the blocks are then left as they were.
    bool ReadScore(std::string_view path, int32_t n);
};
