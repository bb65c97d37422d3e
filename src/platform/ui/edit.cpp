/*
 * Wraps a QLineEdit as an edit control and keeps the stored caption in step with the text on
 * screen. Typing arrives through textEdited and text set by the program through CaptionChanged;
 * both apply the letter case, store the result and then report it by Changed. updating_ is raised
 * while the control itself writes to the line edit, so that such a write isn't handled as typing.
 */
#include "platform/ui/edit.h"

#include <QLineEdit>

#include "platform/ui/qt_app.h"

namespace ui {

TEdit::TEdit(TComponent* owner) : TWinControl(owner, detail::NewWidget<QLineEdit>()) {
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
    auto* edit = static_cast<QLineEdit*>(Widget());
    QObject::connect(edit, &QLineEdit::textEdited, SignalContext(), [this, edit](const QString& typed) {
        if (updating_) return;
        std::string text = Cased(detail::FromQt(typed));
        if (detail::ToQt(text) != typed) {
            // setText moves the cursor to the end, so its place is saved and put back. Typing x
            // between A and C in upper case gives "AxC", which becomes "AXC" with the cursor still
            // at 2.
            int at = edit->cursorPosition();
            updating_ = true;
            edit->setText(detail::ToQt(text));
            edit->setCursorPosition(at);
            updating_ = false;
        }
        StoreCaption(text);
        Changed();
    });
}

std::string TEdit::Cased(const std::string& text) const {
    if (charCase_ == ecNormal) return text;
    QString q = detail::ToQt(text);
    return detail::FromQt(charCase_ == ecUpperCase ? q.toUpper() : q.toLower());
}

void TEdit::SetMaxLength(int maxLength) {
    // 0 stands for no limit, and negative values count as 0; Qt then gets 32767, its own default.
    maxLength_ = maxLength < 0 ? 0 : maxLength;
    static_cast<QLineEdit*>(Widget())->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}

void TEdit::SetCharCase(TEditCharCase charCase) {
    charCase_ = charCase;
    // Existing text is converted at once. Going back to ecNormal doesn't bring the earlier case
    // back, as it isn't kept.
    SetText(Cased(Text()));
}

void TEdit::SetPasswordChar(char passwordChar) {
    passwordChar_ = passwordChar;
    auto* edit = static_cast<QLineEdit*>(Widget());
    if (passwordChar == 0) {
        edit->setEchoMode(QLineEdit::Normal);
        edit->setStyleSheet(QString());
        return;
    }
    edit->setEchoMode(QLineEdit::Password);
    // The style sheet property takes the character's Unicode number: '*' is written as 42.
    QChar shown = detail::ToQt(std::string(1, passwordChar)).at(0);
    edit->setStyleSheet(QString("QLineEdit { lineedit-password-character: %1; }").arg(shown.unicode()));
}

void TEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    static_cast<QLineEdit*>(Widget())->setReadOnly(readOnly);
}

void TEdit::SelectAll() { static_cast<QLineEdit*>(Widget())->selectAll(); }

void TEdit::CaptionChanged() {
    std::string text = Cased(Text());
    // The cut is made here so that the stored caption is shortened too: with a limit of 3 and
    // upper case, "abcd" is stored as "ABC".
    if (maxLength_ > 0 && static_cast<int>(text.size()) > maxLength_) text.resize(static_cast<size_t>(maxLength_));
    StoreCaption(text);
    updating_ = true;
    static_cast<QLineEdit*>(Widget())->setText(detail::ToQt(text));
    updating_ = false;
    Changed();
}

// Called after the new text is stored, for typed and program-set text alike.
void TEdit::Changed() {
    if (OnChange) detail::Guarded([&] { OnChange(this); });
}

}  // namespace ui
