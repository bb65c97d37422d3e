// The current user's history file, program-wide: built empty before the first form exists,
// opened at the start of every run, closed when the program ends.
#pragma once

#include "foundation/bfile.h"

extern TBFile HistoryFile;
