// Score files, context lines and history lines: a user record as the USERS file holds it,
// the answer chosen and the scene's read count (a byte each), the read allowance and penalty
// a script set (four bytes each), then a context line up to its line end, then the score file. The score file is read for
// the record's question total, the answer scored as the run does, the history line made and
// the score file written back.
#include <cstring>
#include <string>

#include "app/context_line.h"
#include "app/history_line.h"
#include "app/run_scoring.h"
#include "fuzz_support.h"
#include "records/training_records.h"
#include "records/user_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::ProgramFolder();
    orv_fuzz::InputReader input(data, size);
    UserRecord user{};
    const std::string_view record = input.Take(sizeof user);
    std::memcpy(&user, record.data(), record.size());
    const uint8_t chosen = input.Byte();
    const uint8_t readCount = input.Byte();
    const int32_t readAllowance = static_cast<int32_t>(input.U32());
    const int32_t readPenalty = static_cast<int32_t>(input.U32());
    const std::string_view rest = input.Rest();
    const size_t lineEnd = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, lineEnd);
    const std::string_view score = lineEnd < rest.size() ? rest.substr(lineEnd + 1) : std::string_view();

    const ContextLineResult context = ParseContextLine(line);
    QuestionState question;
    if (context.Accepted()) question.Take(context.Fields);
    question.ChosenAnswer = chosen % 8;
    question.ReadAllowance = readAllowance;
    question.ReadPenalty = readPenalty;

    orv_fuzz::WriteFile("SCO/FUZZ.SCO", score);
    UserLog log;
    log.ReadScore("SCO\\FUZZ.SCO", user.QuestionTotal);
    log.StepQuestionCount(user.Step);
    log.StepFinished(user.Step);
    ScoreAnswer(user, log, question, 1000, readCount);

    FormatHistoryLine(AnswerHistoryLine(user, question, question.DocName));
    log.WriteScore("SCO\\OUT.SCO", user.QuestionTotal);
    return 0;
}
