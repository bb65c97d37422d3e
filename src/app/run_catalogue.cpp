/*
 * Loads step catalogues and hands out catalogue and configuration texts as strings the caller
 * owns, a null pointer becoming an empty string. LoadStepCatalogue takes its path from the
 * configured language and directory, then sets key, modulus and units even when the load failed,
 * and returns the load's result.
 */
#include "app/run_catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/run_texts.h"
#include "engine/vte.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/product.h"
#include "records/record_paths.h"

std::string ConfigText(int slot) {
    const char* text = AppConfig.Get(slot);
    return text != nullptr ? std::string(text) : std::string();
}

std::string StepCatalogue(int32_t step) {
    return StepCataloguePath(ConfigText(CfgLanguage), ConfigText(CfgDirectory), step);
}

std::string MessageText(TMessages& catalogue, unsigned n) {
    const char* text = catalogue.Get(n);
    return text != nullptr ? std::string(text) : std::string();
}

void ApplyUnits(TMessages& catalogue) {
    const bool primary = ConfigText(CfgUnit) == CommonText(CmPrimaryUnits);
    // The two fields stay opposite: one is 1 and the other 0.
    catalogue.PrimaryUnits = primary ? 1 : 0;
    catalogue.CnvLine = primary ? 0 : 1;
}

bool LoadStepCatalogue(TMessages& catalogue, int32_t step) {
    const bool loaded = catalogue.Load(StepCatalogue(step), MessageKey);
    catalogue.Key = MessageKey;
    catalogue.Modulus = MessageKey;
    ApplyUnits(catalogue);
    return loaded;
}

int32_t CountStepQuestions(int32_t step) {
    TMessages catalogue;
    if (!LoadStepCatalogue(catalogue, step)) return -1;
    return QuestionCountOf(catalogue.Count);
}

std::string ProductDirectory() {
    return AppProduct != nullptr ? std::string(AppProduct->DirectoryText()) : std::string();
}

// A null engine counts as idle, so callers need no check of their own before asking.
bool SceneIsBusy(const TVTE* engine) { return engine != nullptr && !engine->IsAtEnd() && engine->Ended == 0; }
