// The check a step catalogue's source passes before it is written: whole questions of four
// messages, and in each question answers the run shows whole and a context line it can play.
#pragma once

#include "tools/msgc/msgc_writer.h"

namespace msgc {

// Reads each question as the run reads it. Its answers message shows every line it has: after
// an empty first line at most six answers, or one line alone for a scene question. Its
// context line (the fourth message) is empty or gives all eight values, the data version
// 2100:0200, a right answer BR among the answers the question gives (0 on an information
// page, 1 to 6 for a scene question), PT and P of 0 or more, and a document named without
// the ".PDF" the program puts after its name. False with the line of the message at fault,
// its number and the field.
bool CheckStepCatalogue(const Source& source, SourceError& error);

}  // namespace msgc
