// The program-wide objects that exist before the first form, and their end.
#pragma once

// The COMMON catalogue object (nothing loaded), the group and user files (closed).
void MakeProgramObjects();
// The program's forms, the main window first: it becomes the main form, and its start-up runs
// before the other forms exist.
void CreateProgramForms();
// The configuration's values; the forms and what they free come after.
void FreeProgramConfiguration();
