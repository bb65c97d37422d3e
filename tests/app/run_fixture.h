// The one-step product with the main window, the user list and the message box. Modal forms
// are answered from a queue (OK when it is empty); scenes are skipped, so every question ends
// its scene at once.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/one_step_product_test.h"
#include "app/orv_win.h"
#include "engine/vte.h"
#include "engine/sprite.h"
#include "forms/list_user.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "platform/runtime/clock.h"
#include "records/record_access.h"
#include "records/user_log.h"
#include "isam/isam.h"

// The list and the box a session made.
inline void FreeSessionForms() {
    UsrList->Free();
    WinBox->Free();
    UsrList = nullptr;
    WinBox = nullptr;
}

// The window goes away without its shut-down. The scene's controls belong to the window: the
// engine goes first, as at shut-down.
inline void CloseRunWindow(TOrvWin*& win) {
    if (win == nullptr) return;
    win->OnDestroy = nullptr;
    win->Run.RunLog.reset();
    win->Engine.reset();
    SceneParent = nullptr;
    SceneImage = nullptr;
    win->Free();
    win = nullptr;
}

class RunTest : public OneStepProductTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OneStepProductTest::SetUp());
        ui::SetModalHook([this](ui::TForm& form) { Answer(form); });
        WinBox = ui::NewForm<TWinBox>(nullptr);
        UsrList = ui::NewForm<TUsrList>(nullptr);
        OpenWindow();
    }

    void TearDown() override {
        ui::SetModalHook(nullptr);
        CloseWindow();
        FreeSessionForms();
        OneStepProductTest::TearDown();
    }

    void OpenWindow() {
        win = ui::NewForm<TOrvWin>(nullptr);
        win->Timer->SetEnabled(false);
    }
    // An interruption: the window goes away without Stop and without its shut-down, which
    // would free the program-wide objects the fixture owns.
    void CloseWindow() { CloseRunWindow(win); }

    // Chooses user 1 of group 1 and starts the run as the user list would.
    void Start() {
        UsrList->SetTag(1 * 256 + 1);
        win->StartSession();
    }
    // Presses answer k (1..6) with the keyboard.
    void Key(char key) { win->FormKeyPress(win, key); }

    void Press(int result) { answers.push_back(result); }
    void Answer(ui::TForm& form) {
        if (auto* box = dynamic_cast<TWinBox*>(&form))
            boxes.push_back(box->Label->Caption());
        else
            boxes.push_back(form.Name());
        int result = 1;
        if (!answers.empty()) {
            result = answers.front();
            answers.pop_front();
        }
        form.SetModalResult(result);
    }

    TOrvWin* win = nullptr;
    std::deque<int> answers;
    std::vector<std::string> boxes;
};
