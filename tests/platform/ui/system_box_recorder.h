// Records every system box for the scope of a test instead of showing it.
#pragma once

#include <vector>

#include "platform/ui/system_box.h"

namespace ui::test {

class SystemBoxRecorder {
public:
    explicit SystemBoxRecorder(int answer = IDOK) {
        SetSystemBoxHook([this, answer](const SystemBoxCall& box) {
            calls.push_back(box);
            return answer;
        });
    }
    ~SystemBoxRecorder() { SetSystemBoxHook(nullptr); }
    SystemBoxRecorder(const SystemBoxRecorder&) = delete;
    SystemBoxRecorder& operator=(const SystemBoxRecorder&) = delete;

    std::vector<SystemBoxCall> calls;
};

}  // namespace ui::test
