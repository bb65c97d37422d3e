// What a trainee's run in progress leaves when it is interrupted, the score file and the
// saved scene, from a description ('#' starts a comment line; paths relative to the output
// folder; UTF-8, names stored in cp1252), one line each:
//   score PATH STEPQ1 STEPQ2 DONE1 DONE2   the score file and its per-step values
//   question POINTS MAX SECONDS VIEWS STATE one per question of the run, in order
//   scene PATH                             a scene context file of the picture objects below
//   bmp ID NAME X Y WIDTH HEIGHT           a picture object drawn from BMP\NAME.BMP
// The score file is the program's own (UserLog), the scene's records the engine's.
#pragma once

#include <string>
#include <string_view>

namespace progress {

// The files a description makes, each path relative to the output folder; a path is empty
// for a file the description does not make.
struct ProgressFiles {
    std::string scorePath;
    std::string score;
    std::string scenePath;
    std::string scene;
};

struct ReadResult {
    bool ok = false;
    // Line (from 1) of the description at fault, and why.
    int line = 0;
    std::string error;
};

// Reads a whole description (UTF-8, without its byte-order mark); every line is checked
// before any bytes are made.
ReadResult ReadDescription(std::string_view description, ProgressFiles& files);

}  // namespace progress
