// Push buttons. Click hands the button's ModalResult to its form before OnClick runs, so a
// handler may take it back to keep a modal form open.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/form.h"

namespace ui {

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // Enter presses the default button of a form, Esc the cancel button.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault) { default_ = isDefault; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool cancel) { cancel_ = cancel; }

    void Click() override;

protected:
    TButton(TComponent* owner, QWidget* widget);
    void CaptionChanged() override;
    bool ClicksOnMouseUp() const override { return false; }

private:
    void Connect();
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

}  // namespace ui
