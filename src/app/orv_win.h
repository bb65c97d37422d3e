// The main window: start-up and shut-down, menus, language, server connection, resolution,
// help documents, and the host of the training run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/training_run.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/menus.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/timer.h"

class TLogerr;
class TMessages;
class TVTE;
class ioIsam;
class rmIsam;
namespace media {
class TMediaPlayer;
}
namespace ui {
class TBitmap;
}

// The size the window needs when Resolution= does not say otherwise.
inline constexpr int DefaultScreenWidth = 1008;
inline constexpr int DefaultScreenHeight = 749;
// Pause before the first tick of the start timer.
inline constexpr unsigned StartTimerInterval = 3000;
inline constexpr unsigned ServerTimeoutMs = 10000;
// Where "Stop" and "Next" move when the Prev button is hidden.
inline constexpr int StopShiftWithoutPrev = 60;
inline constexpr int NextShiftWithoutPrev = 30;

// The longest automatic-answer pace, in seconds: the timer counts it in int32 milliseconds.
inline constexpr int32_t MaxAnswerDelay = INT32_MAX / 1000;

class TOrvWin : public ui::TForm {
public:
    explicit TOrvWin(ui::TComponent* owner);
    ~TOrvWin() override;

    // Start-up and shut-down.
    void FormCreate(ui::TObject* sender);
    // The start-up sequence; false when the program must end (its box has been shown).
    bool StartUp();
    void FormCloseQuery(ui::TObject* sender, bool& canClose);
    void FormClose(ui::TObject* sender, ui::TCloseAction& action);
    void FormDestroy(ui::TObject* sender);
    // 0 when the COMMON catalogue of Language= is loaded, -1 otherwise.
    int LoadCommonMessages();
    // A COMMON catalogue stamped outside the fixed year and month gets the replacement key.
    void ApplyCommonStampGate();
    // The option letters of Flag= and of the command line.
    void ScanFlagOptions();
    void ScanCommandLine(int argc, char** argv);

    // Main window services.
    void FormShow(ui::TObject* sender);
    void BuildMenus();
    void LanguageClick(ui::TObject* sender);
    void MessagesClick(ui::TObject* sender);
    void TopicsClick(ui::TObject* sender);
    void InfoTextMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
    void CloseDocWindow();
    // The first window of another program whose title holds the text, ignoring case, or the
    // file name as a whole word (none when empty); every window read is traced with option r.
    ui::HWND FindWindowByTitle(const std::string& text, const std::string& fileName = {});
    // The viewer's window of the question's document; null for a question without one.
    ui::HWND FindDocWindow();
    // The argument travels as one argv entry; no shell sees it.
    void LaunchProgram(int mode, const std::string& program, const std::string& argument);
    bool CheckResolution();
    void FindTaskbar();
    void TestRunFromCD();
    bool ConnectServer();
    // When the record server's connection has gone: says so once and goes on without it
    // (true); false while it answers or when there is none.
    bool DropLostServer();
    void ResetClick(ui::TObject* sender);
    void ConfigClick(ui::TObject* sender);
    void AboutMeClick(ui::TObject* sender);
    void QuitClick(ui::TObject* sender);
    void MediaPlayerNotify(ui::TObject* sender);
    std::unique_ptr<ui::TBitmap> LoadResourceBitmap(const std::string& name);

    // Window messages: WM_ERASEBKGND is dropped, WM_SHOWWINDOW hides or shows the taskbar,
    // and the three messages of the scene and the user list go to their handlers.
    void WndProc(ui::TMessage& message) override;
    void Dispatch(ui::TMessage& message) override;

    // Answer button and answer text i (1..6), null outside that range.
    ui::TButton* AnswerButton(int i) const;
    ui::TRichEdit* AnswerLabel(int i) const;

    // Controls of the window.
    ui::TMainMenu* MainMenu1;
    ui::TMenuItem* Language;
    ui::TMenuItem* Config;
    ui::TMenuItem* Option;
    ui::TMenuItem* Reset;
    ui::TMenuItem* Messages;
    ui::TMenuItem* Help;
    ui::TMenuItem* Topics;
    ui::TMenuItem* N1;
    ui::TMenuItem* AboutMe;
    ui::TMenuItem* Quit;
    ui::TImage* Image;
    ui::TPanel* Panel1;     // the question panel, handed to the engine
    ui::TPanel* Panel2;     // feedback line at the top of Panel1
    ui::TPanel* Panel11;    // hidden left panel with the twin buttons
    ui::TPanel* PanelInfo;  // explanation panel
    ui::TRichEdit* InfoText;
    ui::TRichEdit* Label40;  // question text
    ui::TRichEdit* Label1;
    ui::TRichEdit* Label2;
    ui::TRichEdit* Label3;
    ui::TRichEdit* Label4;
    ui::TRichEdit* Label5;
    ui::TRichEdit* Label6;
    ui::TButton* Button1;
    ui::TButton* Button2;
    ui::TButton* Button3;
    ui::TButton* Button4;
    ui::TButton* Button5;
    ui::TButton* Button6;
    ui::TBitBtn* BitBtn1;  // Next
    ui::TBitBtn* BitBtn2;  // Stop
    ui::TBitBtn* BitBtn3;
    ui::TBitBtn* BitBtn4;
    ui::TBitBtn* BitBtn5;  // Next on Panel11
    ui::TBitBtn* BitBtn6;  // Stop on Panel11
    ui::TBitBtn* BitBtn7;
    ui::TBitBtn* BitBtn8;   // Prev
    ui::TBitBtn* BitBtn9;   // Prev on Panel11
    ui::TBitBtn* BitBtn10;  // Exit
    ui::TSpeedButton* SpeedButton1;
    ui::TLabel* Label;  // hidden: feedback of a scene answer
    ui::TStatusBar* StatusBar;
    ui::TTimer* Timer;  // the start timer, later the automatic-answer timer
    media::TMediaPlayer* MediaPlayer;

    // Places of Stop and Next as laid out, before the Prev gap is closed.
    int StopLeft = 0;
    int NextLeft = 0;

    // Start-up state.
    std::unique_ptr<TLogerr> TraceLog;
    std::unique_ptr<TVTE> Engine;
    std::unique_ptr<rmIsam> Server;
    ui::HWND TaskbarWnd = nullptr;
    int32_t AnswerDelay = 0;  // seconds, 0 .. MaxAnswerDelay
    // Language= came from the command line's -l, not from the INI file.
    bool LanguageFromCommandLine = false;

    // The run the window hosts; its log is null while no run is open.
    TrainingRun Run;

private:
    void BuildLayout();
    void BuildMenuItems();
    int32_t scanCount_ = 0;

public:
    // training run
    void CommencerClick(ui::TObject* sender);
    void StartSession();
    // False (the user list back, its box shown) when the run of UserRec may not start here.
    bool AdmitSession();
    bool RefuseSession();
    void LoadSteps();
    void NextQuestion();
    void ShowStatus(const std::string& text);
    void EvaluateAnswer();
    // The text with a page line, formatted by the catalogue's last markup parse, sized and
    // placed by the position text.
    void ShowInfo(const std::string& text, const std::string& position, const TMessages& formats);
    void SaveProgress();
    void SaveScore();
    void RestoreScore();
    void SaveContext();
    void RestoreContext();
    void SceneFinished();
    void SceneObjectClicked();
    void ButtonClick(ui::TObject* sender);
    void FormKeyPress(ui::TObject* sender, char& key);
    void AutoAnswerTimer(ui::TObject* sender);
    void BitBtn1Click(ui::TObject* sender);
    void BitBtn8Click(ui::TObject* sender);
    void BitBtn2Click(ui::TObject* sender);
    void GoBack(int32_t count, bool redisplay);
    // Stop and closing: a question left unanswered is presented again at the next start; the
    // run ends.
    void AbandonRun();
    void BitBtn3Click(ui::TObject* sender);
    void BitBtn4Click(ui::TObject* sender);
    void BitBtn7Click(ui::TObject* sender);
    void SpeedButton1Click(ui::TObject* sender);
};

extern TOrvWin* OrvWin;

// The code between the first "(" and the first ")" of a language entry's caption.
std::string LanguageCodeOf(const std::string& caption);

// "%s\%s\%s\USERS" with the product's directory, its code up to the last '.' and Language=.
std::string ResetUserFilePath();
// The first user record from user 1 on, blanked but for its numbers and name. False when the
// file does not open or holds no record.
bool ResetFirstUserRecord(ioIsam& userFile, const std::string& path);

// Product::Code up to its first '.' (empty without one) and up to its last '.'.
std::string ProductCodeToFirstDot();
std::string ProductCodeToLastDot();
