/*
 * Colours and styles text ranges of a rich edit from a catalogue's formatting data. Each range is
 * selected, changed through the selection's attributes and left selected, so the two catalogue
 * functions clear the selection length at the end.
 */
#include "foundation/rich_text.h"

#include "foundation/messages.h"
#include "platform/ui/rich_edit.h"

namespace {

// Codes are multiples of 16; one without a case, such as 64, gives black.
ui::TColor ColourOfCode(int code) {
    switch (code) {
    case 16: return ui::clRed;
    case 32: return ui::clLime;
    case 48: return ui::clBlue;
    case 80: return ui::clYellow;
    case 96: return ui::clWhite;
    default: return ui::clBlack;
    }
}

}  // namespace

void FormatRichText(ui::TRichEdit& control, int start, int length, int colourCode, int style, const char* fontName,
                    int fontSize) {
    // The attributes act on the current selection, so the range must be selected before they are
    // fetched.
    control.SetSelStart(start + control.Tag());
    control.SetSelLength(length);
    ui::TTextAttributes& attributes = *control.SelAttributes();
    attributes.SetColor(ColourOfCode(colourCode));
    ui::TFontStyles styles = attributes.Style();
    // The four styles are cleared first, so style 0 gives plain text and 9 (1 + 8) gives bold
    // italic whatever was there.
    styles >> ui::fsBold >> ui::fsItalic >> ui::fsUnderline >> ui::fsStrikeOut;
    if (style & 1) styles << ui::fsBold;
    if (style & 2) styles << ui::fsUnderline;
    if (style & 4) styles << ui::fsStrikeOut;
    if (style & 8) styles << ui::fsItalic;
    attributes.SetStyle(styles);
    if (fontName != nullptr && *fontName != '\0') attributes.SetName(fontName);
    if (fontSize != 0) attributes.SetSize(fontSize);
}

void ApplyMessageFormat(ui::TRichEdit& control, const TMessages& catalogue) {
    FormatRichText(control, 0, control.TextLength(), catalogue.DefaultColour, catalogue.DefaultStyle,
                   catalogue.DefaultFont.c_str(), catalogue.DefaultSize);
    control.SetSelLength(0);
}

void ApplyMessageFormats(ui::TRichEdit& control, const TMessages& catalogue) {
    ApplyMessageFormat(control, catalogue);
    for (size_t i = 0; i < catalogue.SegStarts.size(); ++i) {
        const unsigned p = catalogue.SegStarts[i];
        // The segment's start is also the key for its colour, style and font. Catalogue colours
        // are multiplied to match the codes: 3 becomes 48, blue.
        FormatRichText(control, static_cast<int>(p), static_cast<int>(catalogue.SegLengths[i]),
                       catalogue.SegmentColour(p) * 16, catalogue.SegmentStyle(p), catalogue.SegmentFont(p),
                       control.Font().Size);
    }
    control.SetSelLength(0);
}
