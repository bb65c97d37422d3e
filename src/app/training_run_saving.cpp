// Saving and restoring a run: the progress record, locally and on the record server, and the
// score file.
#include <array>

#include "app/run_catalogue.h"
#include "app/training_run.h"
#include "foundation/options.h"
#include "isam/isam.h"
#include "platform/runtime/paths.h"
#include "records/record_access.h"
#include "records/record_files.h"
#include "records/record_paths.h"
#include "records/rm_isam.h"

bool TrainingRun::SavesNothing() { return (OptionFlags & OPT_FIXEDRUN) != 0 || RunFromCD != 0; }

void TrainingRun::SaveProgress(rmIsam* server) const {
    if (SavesNothing()) return;
    // The server's copy first, so a failed local write never leaves the server behind.
    if (server != nullptr) {
        std::array<uint8_t, UserRecordSize> lookup{};
        EncodeUserRecord(UserRec, lookup);
        std::array<uint8_t, UserRecordSize> current{};
        EncodeUserRecord(UserRec, current);
        if (server->SetKey(SK_GROUP_ID) >= 0 && server->Start(0, lookup, ISR_EQUAL) >= 0 &&
            server->Read(lookup, ISR_EQUAL) >= 0)
            server->RewriteCurrent(current);
    }
    if (UserFile != nullptr && OpenUserFileAt(*UserFile, UserFileBase)) {
        UserRecord lookup = UserRec;
        if (ReadUserRecord(*UserFile, lookup)) RewriteUserRecord(*UserFile, UserRec);
    }
}

std::string TrainingRun::ScoreFile() const { return ScoreFilePath(DataFolder, UserRec.UserId, UserRec.GroupId); }

bool TrainingRun::SaveScore() const {
    if (SavesNothing() || !RunLog) return true;
    const std::string path = ScoreFile();
    // Written only where reading may go: the name comes from the configuration's folders.
    return rt::IsConfined(path) && RunLog->WriteScore(path, UserRec.QuestionTotal);
}

bool TrainingRun::RestoreScore() {
    if (RunFromCD != 0 || !RunLog) return true;
    return RunLog->ReadScore(ScoreFile(), UserRec.QuestionTotal);
}
