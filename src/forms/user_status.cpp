#include "forms/user_status.h"

#include <array>
#include <cstdint>

#include "foundation/bfile.h"
#include "foundation/name_table.h"
#include "forms/folder_path.h"

namespace {

constexpr int32_t MaxScoreQuestions = 1024;
// Two int32 question counts, then two int32 finished marks.
constexpr int StepBlockBytes = 16;
constexpr int ScoredSteps = 2;
// Six blocks of N int32 follow the step blocks.
constexpr int QuestionBlockBytesPerQuestion = 24;

}  // namespace

std::string ScoreFilePathOf(const std::string& dataFolder, int user, int group) {
    return FormatFolderPath(NameTable[NT_SCORE_FILE], dataFolder, user, group);
}

std::optional<int> ReachedStep(const std::string& scoreFilePath, const StoredUser& user) {
    const int32_t questions = user.QuestionTotal();
    if (questions <= 0 || questions >= MaxScoreQuestions) return std::nullopt;
    TBFile file(scoreFilePath, IOF_KEEP | IOF_BINARY);
    if (!file.IsOpen) return std::nullopt;
    const int64_t needed = StepBlockBytes + int64_t{QuestionBlockBytesPerQuestion} * questions;
    if (file.Size() < needed) return std::nullopt;
    std::array<uint8_t, StepBlockBytes> steps{};
    if (file.Read(steps.data(), 1, steps.size()) != steps.size()) return std::nullopt;

    const int step = user.Step();
    // The score file counts the questions of the first two steps only; any other step is
    // shown as the record holds it.
    if (step < 1 || step > ScoredSteps) return step;
    const size_t at = static_cast<size_t>(step - 1) * 4;
    const uint32_t count = steps[at] | (steps[at + 1] << 8) | (steps[at + 2] << 16) |
                           (static_cast<uint32_t>(steps[at + 3]) << 24);
    return user.Question() >= static_cast<int32_t>(count) ? step + 1 : step;
}
