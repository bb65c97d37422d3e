/*
 * Routes window messages: WndProc suppresses background erasing and hides or restores the taskbar
 * with the window, while Dispatch turns the program's own messages into method calls and leaves
 * the rest to the base form.
 */
#include "app/orv_win.h"
#include "engine/scene_messages.h"
#include "forms/session_message.h"
#include "platform/ui/messages.h"

void TOrvWin::WndProc(ui::TMessage& message) {
    // The scene image covers the whole client area: erasing would only flicker.
    if (message.Msg == ui::WM_ERASEBKGND) return;
    // FindTaskbar leaves TaskbarWnd null unless the screen has the height it looks for, and then
    // the taskbar is left alone.
    if (message.Msg == ui::WM_SHOWWINDOW && TaskbarWnd != nullptr)
        ui::ShowWindow(TaskbarWnd, message.WParam != 0 ? ui::SW_HIDE : ui::SW_SHOWNA);
    ui::TForm::WndProc(message);
}

void TOrvWin::Dispatch(ui::TMessage& message) {
    switch (message.Msg) {
    case WM_SCENECLICK: SceneObjectClicked(); break;
    case WM_SCENEDONE: SceneFinished(); break;
    case WM_STARTSESSION: StartSession(); break;
    default: ui::TForm::Dispatch(message); break;
    }
}
