// Helpers the run and its window share: the step catalogues as a presentation reads them,
// message and configuration texts as owned copies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/common_messages.h"
#include "foundation/messages.h"

class TVTE;

// Step catalogue of a step with MessageKey as key and modulus, and the unit conversion of
// Unit=; false when it does not load.
bool LoadStepCatalogue(TMessages& catalogue, int32_t step);
// Question count of a step's catalogue, -1 when it does not load.
int32_t CountStepQuestions(int32_t step);
// The path a step catalogue is loaded from.
std::string StepCatalogue(int32_t step);
// Sets the unit conversion a catalogue reads with.
void ApplyUnits(TMessages& catalogue);

// Message n of a catalogue, copied.
std::string MessageText(TMessages& catalogue, unsigned n);

// The scene still plays its script. A scene that had nothing to run has ended too, even
// though no script was ever loaded.
bool SceneIsBusy(const TVTE* engine);

// Configuration slot n, never null.
std::string ConfigText(int slot);

// The product directory, empty before the product table is read.
std::string ProductDirectory();
