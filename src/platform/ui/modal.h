// Modal forms and the test seam that answers them. With a hook installed, every form that
// goes modal (ShowModal, the system message box, ShowMessage) is handed to it instead of a
// nested event loop: the hook may read the form's captions and controls, click its buttons,
// set its ModalResult or advance the manual clock. When it returns with no ModalResult the
// form ends with mrCancel; when OnCloseQuery or OnClose keeps the form open, the hook is
// asked again (at most 16 times, then the form is closed).
#pragma once

#include <functional>
#include <vector>

namespace ui {

class TForm;

using ModalHook = std::function<void(TForm& form)>;
void SetModalHook(ModalHook hook);
bool HasModalHook();

// The forms that are modal now, outermost first.
const std::vector<TForm*>& ModalForms();

// Runs the call at once when no form is modal; otherwise once the last modal form has closed
// and the event that closed it has returned. Dropped when the application ends first.
void WhenNoModalForm(std::function<void()> call);

}  // namespace ui
