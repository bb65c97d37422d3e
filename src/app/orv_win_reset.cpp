/*
 * Clears the progress of the first user record while keeping its identity and name. ResetClick
 * makes sure the record objects exist, rewrites the record in the file for the current product and
 * language, and refreshes the user list.
 */
#include <array>

#include "app/orv_win.h"
#include "forms/list_user.h"
#include "foundation/config.h"
#include "foundation/product.h"
#include "isam/isam.h"
#include "records/isam_call.h"
#include "records/record_files.h"
#include "records/training_records.h"

std::string ResetUserFilePath() {
    const std::string directory = AppProduct != nullptr ? AppProduct->DirectoryText() : "";
    return directory + "\\" + ProductCodeToLastDot() + "\\" + AppConfig.Get(CfgLanguage) + "\\USERS";
}

bool ResetFirstUserRecord(ioIsam& userFile, const std::string& path) {
    if (userFile.Open(path, ISM_INOUT, UserRecordLength) < 0) return false;
    userFile.SetKey(SK_ID);
    UserRecord start = BlankUserRecord();
    // The search begins at group 1, user 1 with "greater or equal", so it finds the lowest record
    // from there on even if 1/1 itself is absent.
    start.GroupId = 1;
    start.UserId = 1;
    std::array<uint8_t, UserRecordSize> bytes{};
    EncodeUserRecord(start, bytes);
    // A user file without an index on the user number alone is searched in its own order.
    if (userFile.Start(0, bytes.data(), ISR_GTEQ) < 0) {
        // The same start bytes serve both keys, so only the key changes for the second attempt.
        userFile.SetKey(SK_GROUP_ID);
        if (userFile.Start(0, bytes.data(), ISR_GTEQ) < 0) return false;
    }
    if (userFile.Read(bytes.data(), ISR_GTEQ) < 0) return false;
    const UserRecord found = DecodeUserRecord(bytes);
    // Starts from a blank record, so every field not copied below is reset.
    UserRecord reset = BlankUserRecord();
    reset.UserId = found.UserId;
    reset.GroupId = found.GroupId;
    reset.SetName(found.NameText());
    EncodeUserRecord(reset, bytes);
    return userFile.Rewrite(bytes.data()) >= 0;
}

void TOrvWin::ResetClick(ui::TObject*) {
    MakeRecordFiles();
    ResetFirstUserRecord(*UserFile, ResetUserFilePath());
    if (UsrList != nullptr) UsrList->FormShow(UsrList);
}
