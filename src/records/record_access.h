// Group and user records looked up and rewritten through the program's ISAM files, in their
// stored byte form.
#pragma once

#include <string>

#include "records/training_records.h"

class ioIsam;

// By record.GroupId. Found: record := the stored one. Not found or failed: record unchanged.
bool ReadGroupRecord(ioIsam& groupFile, GroupRecord& record);
// By record.GroupId, then record.UserId; the same result rules.
bool ReadUserRecord(ioIsam& userFile, UserRecord& record);
// Replaces the stored record of the same group and user.
bool RewriteUserRecord(ioIsam& userFile, const UserRecord& record);
// The user file open at that base path (the ISAM name without extension) for input and
// output: left as it is when it is open there already, else opened there anew.
bool OpenUserFileAt(ioIsam& userFile, const std::string& basePath);
