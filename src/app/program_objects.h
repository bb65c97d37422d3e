// The program-wide objects that exist before the first form, and their end.
#pragma once

// The COMMON catalogue object (nothing loaded), the group and user files (closed).
void MakeProgramObjects();
// The configuration's values; the forms and what they free come after.
void FreeProgramConfiguration();
