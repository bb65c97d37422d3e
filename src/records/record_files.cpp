/*
 * Owns the two program-wide record file objects; freeing resets each pointer to null, so a
 * repeated call does nothing and MakeRecordFiles can start anew.
 */
#include "records/record_files.h"

ioIsam* GroupFile = nullptr;
ioIsam* UserFile = nullptr;

void MakeRecordFiles() {
    if (!GroupFile) GroupFile = new ioIsam;
    if (!UserFile) UserFile = new ioIsam;
}

namespace {

void FreeRecordFile(ioIsam*& file) {
    if (!file) return;
    file->Flush();
    file->Close();
    delete file;
    file = nullptr;
}

}  // namespace

void FreeRecordFiles() {
    FreeRecordFile(GroupFile);
    FreeRecordFile(UserFile);
}
