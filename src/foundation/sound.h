// Wave sounds from the folder "SND", named directly or by an entry of "MSG\SND.MSG".
#pragma once

// 1 when the sound service took the request. A null name (or option S) stops what plays.
int PlaySoundFile(const char* name, unsigned flags);
// Plays the sound that entry of the sound-name table names; 0 when there is none.
int PlaySoundByIndex(unsigned entry, unsigned flags);

// The sound-name table, relative to the working folder.
inline constexpr const char* SoundTablePath = "MSG\\SND.MSG";
