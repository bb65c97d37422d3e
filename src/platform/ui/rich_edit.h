// Rich edits: text with per-character colour, style, font name and size. Positions count
// cp1252 characters; a line feed (or CR LF) is one position.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/graphics.h"
#include "platform/ui/strings.h"

namespace ui {

class TRichEdit;
class SelectionFocusWatch;

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// The size of one line of text as drawn, in pixels.
struct TLineExtent {
    int Width = 0;
    int Height = 0;
    bool operator==(const TLineExtent&) const = default;
};

// What one character looks like. Size is in points.
struct TCharAttributes {
    TColor Color = clBlack;
    TFontStyles Style;
    std::string Name;
    int Size = 0;
    bool operator==(const TCharAttributes&) const = default;
};

// The attributes of the selection: reading gives its first character's, setting applies to
// every selected character (with nothing selected, to what is typed next).
class TTextAttributes {
public:
    explicit TTextAttributes(TRichEdit* edit) : edit_(edit) {}
    TColor Color() const;
    void SetColor(TColor color);
    TFontStyles Style() const;
    void SetStyle(TFontStyles style);
    std::string Name() const;
    void SetName(const std::string& name);
    int Size() const;
    void SetSize(int size);

private:
    TRichEdit* edit_;
};

class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    // A read-only edit shows no caret, even with the focus; the program still formats it.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars);

    // The text as lines; changing them replaces the text (with the font's attributes).
    TStrings* Lines();
    int TextLength() const;
    void Clear() { SetText(std::string()); }

    // As on the class library's rich edit, the selection is highlighted only while the edit
    // has the focus: the program selects text to colour it, and that colour must show.
    int SelStart() const { return selStart_; }
    void SetSelStart(int start);
    int SelLength() const { return selLength_; }
    void SetSelLength(int length);
    std::string SelText() const;
    TTextAttributes* SelAttributes() { return &selAttributes_; }

    // The attributes of the character at a position (the font's beyond the end).
    TCharAttributes AttributesAt(int position) const;

    // Each line of the text (split at line feeds) with the fonts and styles it is drawn in,
    // unwrapped; an empty line is as high as the font's.
    std::vector<TLineExtent> LineExtents() const;

    TNotifyEvent OnChange;

protected:
    void CaptionChanged() override;
    void StyleChanged() override;

private:
    friend class TTextAttributes;
    friend class SelectionFocusWatch;
    void ApplyToSelection(const TCharAttributes& changes, unsigned which);
    TCharAttributes FontAttributes() const;
    void ShowSelection();

    bool readOnly_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    int selStart_ = 0;
    int selLength_ = 0;
    bool updating_ = false;
    TTextAttributes selAttributes_{this};
    SelectionFocusWatch* focusWatch_ = nullptr;
    TStrings lines_;
};

}  // namespace ui
