// The program-wide group and user files: made before the first form, closed and freed by
// the main window's destruction handler.
#pragma once

#include "records/io_isam.h"

// Record lengths of the GROUP and USERS files.
inline constexpr int GroupRecordLength = 96;
inline constexpr int UserRecordLength = 148;

extern ioIsam* GroupFile;
extern ioIsam* UserFile;

// Makes both objects (closed) unless they exist.
void MakeRecordFiles();
// The group file, then the user file: flushed, closed and freed.
void FreeRecordFiles();
