// Stands in for the desktop's opener: each run adds a line to "opened.txt" in the test's
// folder, its arguments each in brackets.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/registry.h"
#include "support/temp_folder.h"

namespace orv_test {

inline void InstallRecordingOpener(const TempFolder& folder) {
    const std::string script = folder.Host("opener.sh");
    folder.Write("opener.sh",
                 "#!/bin/sh\nline=$(printf '[%s]' \"$@\")\necho \"$line\" >> \"" + folder.Host("opened.txt") + "\"\n");
    chmod(script.c_str(), 0755);
    ui::SetDesktopOpener(script);
}

// The runs of the opener so far, each started one finished first. A launch leaves a child of
// this process until it ends, so none left means every run has written its line.
inline std::vector<std::string> OpenerRuns(const TempFolder& folder) {
    siginfo_t info{};
    for (int i = 0; i < 3000 && waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), -1) << "an opener still runs after 30 s";
    std::vector<std::string> runs;
    std::istringstream lines(folder.Read("opened.txt"));
    for (std::string line; std::getline(lines, line);) runs.push_back(line);
    return runs;
}

}  // namespace orv_test
