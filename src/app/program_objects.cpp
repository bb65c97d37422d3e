#include "app/program_objects.h"

#include "foundation/config.h"
#include "foundation/messages.h"
#include "records/record_files.h"

void MakeProgramObjects() {
    if (CommonMessages == nullptr) CommonMessages = new TMessages(std::string_view(), 0);
    MakeRecordFiles();
}

void FreeProgramConfiguration() { AppConfig.Clear(); }
