// Applies the markup segments of a catalogue's last parse to a rich edit's text.
#pragma once

class TMessages;

namespace ui {
class TRichEdit;
}

// Formats one range: colour code (16 red ... 96 white, other values black), style bits
// (1 bold, 2 underline, 4 strike-out, 8 italic); an empty font name and a size of 0 leave
// those as they are. The range starts at start + the control's Tag.
void FormatRichText(ui::TRichEdit& control, int start, int length, int colourCode, int style, const char* fontName,
                    int fontSize);
// The whole text in the catalogue's default formatting.
void ApplyMessageFormat(ui::TRichEdit& control, const TMessages& catalogue);
// The default formatting, then every segment in the order recorded; later ones win.
void ApplyMessageFormats(ui::TRichEdit& control, const TMessages& catalogue);
