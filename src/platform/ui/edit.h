// One-line edits.
#pragma once

#include "platform/ui/control.h"

namespace ui {

enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    // 0 = no limit; counts cp1252 characters.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    // The text as this edit's character case shows it.
    std::string Cased(const std::string& text) const;
    // Shown for each character when not 0.
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char passwordChar);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    void SelectAll();

    // Fired when the text changes, by typing or by the program.
    TNotifyEvent OnChange;

protected:
    void CaptionChanged() override;

private:
    void Changed();
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    char passwordChar_ = 0;
    bool readOnly_ = false;
    bool updating_ = false;
};

}  // namespace ui
