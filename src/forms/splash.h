// The splash window shown during start-up: the product's picture, the program's title and a
// line of COMMON; it closes and frees itself after four seconds.
#pragma once

#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/timer.h"

class TWinSplash : public ui::TForm {
public:
    static constexpr unsigned ShowMilliseconds = 4000;

    explicit TWinSplash(ui::TComponent* owner);

    // A window without a caption.
    void CreateParams(ui::TCreateParams& params) override;
    void Timer1Timer(ui::TObject* sender);
    void FormClose(ui::TObject* sender, ui::TCloseAction& action);

    ui::TImage* Image1;
    ui::TLabel* Label1;  // the program's title
    ui::TLabel* Label2;  // COMMON message 3
    ui::TTimer* Timer1;
};

// Start-up's splash unless option w is set: a new splash owned by the application with the
// picture "BMP\<COMMON message 2>.BMP" when that file exists, the application's title and
// COMMON message 3, shown modeless and painted at once. Null when option w is set. Nothing
// needs to keep the pointer: the splash frees itself.
TWinSplash* ShowStartSplash();
