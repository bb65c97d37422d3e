// Starting other programs: posix_spawnp with an argument vector, never a shell.
#pragma once

#include <string>
#include <vector>

namespace rt {

constexpr int P_WAIT = 0;
constexpr int P_NOWAIT = 1;
constexpr int P_DETACH = 4;

// spawnl-style launch of a program (Windows-form or host path, or a name found on PATH)
// with argv (argv[0] included). P_WAIT: the exit code; P_NOWAIT, P_DETACH: the process id.
// -1 on failure with errno kept. Children are reaped, so none is left as a zombie.
int Spawn(int mode, const std::string& program, const std::vector<std::string>& argv);
// Reaps children that have ended (also done by each Spawn).
void ReapChildren();

}  // namespace rt
