/*
 * Defines the shared history file object, which starts without a path.
 */
#include "foundation/history_file.h"

TBFile HistoryFile;
