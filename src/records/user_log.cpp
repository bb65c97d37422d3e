// The score file SCOnnn.ggg, little-endian int32 throughout, N = the record's question
// total (blocks are moved only while 0 < N < 1024, else the file stays empty):
//   0          8   questions of steps 1 and 2
//   8          8   done marks of steps 1 and 2 (-1 done)
//   16         4N  Points          16 + 12N  4N  Seconds
//   16 + 4N    4N  MaxPoints       16 + 16N  4N  Views
//   16 + 8N    4N  Reserved        16 + 20N  4N  States
#include "records/user_log.h"

#include <vector>

#include "foundation/bfile.h"
#include "foundation/file_replace.h"
#include "platform/runtime/byte_order.h"

namespace {

constexpr size_t ScoreHeaderSize = 16;
constexpr int32_t StepDoneMark = -1;

bool IsStep(int step) { return step >= 1 && step <= UserLogSteps; }

// The six per-question blocks in the order the score file stores them.
template <class Log>
auto StoredBlocks(Log& log) {
    return std::array{&log.Points, &log.MaxPoints, &log.Reserved, &log.Seconds, &log.Views, &log.States};
}

}  // namespace

UserLog::UserLog() : ScoreFile(std::make_unique<TBFile>()) { Points.fill(-1); }

UserLog::~UserLog() = default;

int32_t UserLog::StepQuestionCount(int step) const { return IsStep(step) ? StepQuestions[step - 1] : 0; }

void UserLog::SetStepQuestionCount(int step, int32_t count) {
    if (IsStep(step)) StepQuestions[step - 1] = count;
}

bool UserLog::StepFinished(int step) const { return !IsStep(step) || StepDone[step - 1] == StepDoneMark; }

void UserLog::SetStepFinished(int step, bool finished) {
    if (IsStep(step)) StepDone[step - 1] = finished ? StepDoneMark : 0;
}

size_t UserLog::ScoreFileSize(int32_t n) { return ScoreHeaderSize + 24 * static_cast<size_t>(n < 0 ? 0 : n); }

std::string UserLog::ScoreBytes(int32_t n) const {
    if (!IsScoreCount(n)) return {};
    std::string bytes(ScoreFileSize(n), '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    for (int i = 0; i < UserLogSteps; ++i) {
        rt::StoreLe32(out + 4 * i, static_cast<uint32_t>(StepQuestions[i]));
        rt::StoreLe32(out + 8 + 4 * i, static_cast<uint32_t>(StepDone[i]));
    }
    size_t at = ScoreHeaderSize;
    for (const QuestionBlock* block : StoredBlocks(*this)) {
        for (int32_t q = 0; q < n; ++q, at += 4) rt::StoreLe32(out + at, static_cast<uint32_t>((*block)[q]));
    }
    return bytes;
}

bool UserLog::WriteScore(std::string_view path, int32_t n) {
    // A count the file cannot carry leaves it empty. Whole or not at all otherwise: the user
    // list and the record server read the file by name at any time.
    const bool counted = IsScoreCount(n);
    return ReplaceFileWith(path, ScoreBytes(n)) && counted;
}

bool UserLog::ReadScore(std::string_view path, int32_t n) {
    if (!ScoreFile->Open(path, IOF_BINARY | IOF_KEEP, IOF_SHARE_DEFAULT)) return false;
    if (!IsScoreCount(n)) return false;
    std::vector<uint8_t> bytes(ScoreFileSize(n));
    if (ScoreFile->Read(bytes.data(), bytes.size(), 1) != bytes.size()) return false;
    for (int i = 0; i < UserLogSteps; ++i) {
        StepQuestions[i] = static_cast<int32_t>(rt::LoadLe32(bytes.data() + 4 * i));
        StepDone[i] = static_cast<int32_t>(rt::LoadLe32(bytes.data() + 8 + 4 * i));
    }
    size_t at = ScoreHeaderSize;
    for (QuestionBlock* block : StoredBlocks(*this)) {
        for (int32_t q = 0; q < n; ++q, at += 4) (*block)[q] = static_cast<int32_t>(rt::LoadLe32(bytes.data() + at));
    }
    return true;
}
