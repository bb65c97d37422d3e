// The application object: creates the forms, runs the message loop, holds the title and
// icon, shows exceptions that escape handlers.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/component.h"
#include "platform/ui/form.h"

namespace ui {

class TIcon;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Creates the Qt application and installs the timer service on the clock.
    void Initialize();

    // Creates a form owned by the application, stores it in the reference, then runs its
    // creation handler. The first form becomes the main form once its handler has run.
    template <class T>
    void CreateForm(T*& reference) {
        Initialize();
        reference = new T(this);
        reference->DoCreate();
        FormCreated(reference);
    }

    // Shows the main form and runs the message loop until Terminate. Returns at once when
    // Terminate came first.
    void Run();
    // Ends the message loop (and any modal loop) as soon as it runs.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the events that are waiting, then returns.
    void ProcessMessages();

    TForm* MainForm() const { return mainForm_; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool show) { showMainForm_ = show; }

    // The program's name for the user (captions of its own boxes); window captions stay
    // as each form sets them.
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    TIcon* Icon() const { return icon_; }
    // The application keeps a copy of the icon.
    void SetIcon(const TIcon* icon);

    int HintPause() const { return hintPause_; }
    void SetHintPause(int ms) { hintPause_ = ms; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }
    int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int ms) { hintShortPause_ = ms; }

    // The exception box: the message, the title as caption, an error icon. The loop goes on.
    void ShowException(const std::string& message);
    // A modal box owned by the application (texts cp1252); returns the button id.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    // Frees every form still owned (the class library's part of shutting down).
    void DestroyForms() { DestroyComponents(); }

private:
    void FormCreated(TForm* form);

    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool showMainForm_ = true;
    std::string title_;
    TIcon* icon_ = nullptr;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    int hintShortPause_ = 50;
    void* runLoop_ = nullptr;
};

// The one application object (never freed, so forms may outlive static destruction).
extern TApplication* const Application;

}  // namespace ui
