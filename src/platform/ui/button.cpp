#include "platform/ui/button.h"

#include <QPushButton>

#include "platform/ui/qt_app.h"

namespace ui {

// ---- TButton ---------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TButton(owner, detail::NewWidget<QPushButton>()) {}

TButton::TButton(TComponent* owner, QWidget* widget) : TWinControl(owner, widget) {
    SetBounds(0, 0, 75, 25);
    Connect();
}

void TButton::Connect() {
    auto* button = static_cast<QPushButton*>(Widget());
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, SignalContext(), [this] { Click(); });
}

void TButton::Click() {
    // The form learns the result first: a handler that resets it keeps a modal form open.
    if (TForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TControl::Click();
}

void TButton::CaptionChanged() { static_cast<QPushButton*>(Widget())->setText(detail::ToQt(Caption())); }

}  // namespace ui
