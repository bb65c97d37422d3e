// Group and user records looked up and rewritten through the program's ISAM files, in their
// stored byte form.
#pragma once

#include "records/training_records.h"

class ioIsam;

// By record.GroupId. Found: record := the stored one. Not found or failed: record unchanged.
bool ReadGroupRecord(ioIsam& groupFile, GroupRecord& record);
// By record.GroupId, then record.UserId; the same result rules.
bool ReadUserRecord(ioIsam& userFile, UserRecord& record);
// Replaces the stored record of the same group and user.
bool RewriteUserRecord(ioIsam& userFile, const UserRecord& record);
