// The rich edit's per-character attributes and cp1252 texts at the Qt boundary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTextEdit>

#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

// Checks an edit that keeps colour, style, font name and size for each character, addressed by a
// position counted from 0. SetUp places one edit on the form and gives it a known font, Format
// marks a range through the selection, and the tests read the result back through AttributesAt or
// from the Qt widget below. Some tests grab the painted widget and count pixels, since what is
// drawn can differ from what the edit reports. The form owns the edit, so the base class's
// TearDown frees both.
class RichEditTest : public test::FormTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first: it starts the application and creates the form that
        // the edit is built on.
        FormTest::SetUp();
        edit = new TRichEdit(form);
        edit->SetParent(form);
        edit->Font().Name = "MS Sans Serif";
        edit->Font().Size = 8;
        edit->Font().Color = clBlack;
    }

    // The start is set before the length because the length is cut to the text that follows the
    // start. An empty name or a size of 0 leaves that attribute as it was. The range stays
    // selected afterwards, and some tests rely on that.
    void Format(int start, int length, TColor color, TFontStyles style, const std::string& name, int size) {
        edit->SetSelStart(start);
        edit->SetSelLength(length);
        edit->SelAttributes()->SetColor(color);
        edit->SelAttributes()->SetStyle(style);
        if (!name.empty()) edit->SelAttributes()->SetName(name);
        if (size != 0) edit->SelAttributes()->SetSize(size);
    }

    TRichEdit* edit = nullptr;
};

TEST_F(RichEditTest, NewTextTakesTheFontAndALineFeedIsOnePosition) {
    edit->SetText("ab\ncd");
    EXPECT_EQ(edit->TextLength(), 5);
    TCharAttributes plain{clBlack, TFontStyles{}, "MS Sans Serif", 8};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(edit->AttributesAt(i), plain) << i;

    // In "ab\ncd" the line feed is position 2, so positions 3 and 4 are "cd" and the line feed
    // must keep the plain attributes.
    Format(3, 2, clRed, TFontStyles{fsBold, fsStrikeOut}, "Arial", 12);
    TCharAttributes marked{clRed, TFontStyles{fsBold, fsStrikeOut}, "Arial", 12};
    EXPECT_EQ(edit->AttributesAt(2), plain);
    EXPECT_EQ(edit->AttributesAt(3), marked);
    EXPECT_EQ(edit->AttributesAt(4), marked);
    EXPECT_EQ(edit->SelText(), "cd");
    EXPECT_EQ(edit->SelAttributes()->Color(), clRed);
}

TEST_F(RichEditTest, CrLfCountsAsOneAndTheTextComesBackWithLineFeeds) {
    edit->SetText("ab\r\ncd");
    // Six bytes give five positions, so 'c' is still at 3, just as with a bare line feed.
    EXPECT_EQ(edit->TextLength(), 5);
    EXPECT_EQ(edit->Text(), "ab\ncd");
    Format(3, 1, clBlue, TFontStyles{}, "", 0);
    EXPECT_EQ(edit->AttributesAt(3).Color, clBlue);
    EXPECT_EQ(edit->AttributesAt(4).Color, clBlack);
}

TEST_F(RichEditTest, Cp1252CharactersAreOnePositionEachAndComeBackUnchanged) {
    const std::string text = "\x80 caf\xE9 \xFF";
    edit->SetText(text);
    // The eight bytes are eight positions, with \xE9 at 5. Counting UTF-8 bytes instead would give
    // 12.
    EXPECT_EQ(edit->TextLength(), static_cast<int>(text.size()));
    EXPECT_EQ(edit->Text(), text);
    Format(5, 1, clGreen, TFontStyles{fsItalic}, "", 0);
    edit->SetSelStart(5);
    edit->SetSelLength(1);
    EXPECT_EQ(edit->SelText(), "\xE9");
    EXPECT_EQ(edit->AttributesAt(5).Color, clGreen);
    EXPECT_EQ(edit->AttributesAt(4).Color, clBlack);
    QString shown = static_cast<QTextEdit*>(edit->Widget())->toPlainText();
    // Byte 0x80 must arrive as the euro sign U+20AC. A Latin-1 conversion would give U+0080 and
    // still pass for \xE9 and \xFF, which are the same in both.
    EXPECT_EQ(shown, QString::fromUtf8("\u20AC caf\u00E9 \u00FF"));
}

TEST_F(RichEditTest, LaterFormatsOverwriteEarlierOnesWhereTheyOverlap) {
    edit->SetText("0123456789");
    Format(0, 10, clYellow, TFontStyles{fsUnderline}, "", 0);
    // This covers positions 3 to 5 only, so 2 and 6 keep the first format. The style is replaced
    // rather than merged, which is why the underline is gone at 3.
    Format(3, 3, clWhite, TFontStyles{}, "", 0);
    EXPECT_EQ(edit->AttributesAt(2).Color, clYellow);
    EXPECT_EQ(edit->AttributesAt(3).Color, clWhite);
    EXPECT_TRUE(edit->AttributesAt(3).Style.Empty());
    EXPECT_EQ(edit->AttributesAt(6).Style, TFontStyles{fsUnderline});
}

TEST_F(RichEditTest, SelectionIsKeptInsideTheText) {
    edit->SetText("abc");
    edit->SetSelStart(10);
    // The start may stand just after the last character, so 10 is cut to 3. From start 1 only two
    // characters remain, so a length of 50 becomes 2.
    EXPECT_EQ(edit->SelStart(), 3);
    edit->SetSelStart(1);
    edit->SetSelLength(50);
    EXPECT_EQ(edit->SelLength(), 2);
    // Positions outside the text are allowed on both sides and give the same attributes.
    EXPECT_EQ(edit->AttributesAt(-1), edit->AttributesAt(99));
}

// A wrong answer's text is selected whole and coloured red: without the focus the edit
// shows the red text, not a selection highlight over it.
TEST_F(RichEditTest, WithoutTheFocusTheSelectionIsNotHighlightedAndItsColourShows) {
    edit->SetBounds(0, 0, 200, 40);
    form->Show();
    edit->SetText("The temperature of the gas");
    Format(0, edit->TextLength(), clRed, TFontStyles{}, "", 0);
    EXPECT_EQ(edit->SelLength(), edit->TextLength());
    auto* qt = static_cast<QTextEdit*>(edit->Widget());
    // The edit reports the whole text as selected while Qt's own cursor has no selection, so the
    // two must not be taken for the same state.
    EXPECT_FALSE(qt->textCursor().hasSelection());
    QImage picture = qt->viewport()->grab().toImage();
    int red = 0;
    int highlight = 0;
    // Qt paints a selection in the Inactive colours when the widget lacks the focus, so this is
    // the colour a highlight would have here.
    const QColor highlightColour = qt->palette().color(QPalette::Inactive, QPalette::Highlight);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Glyph edges blend with the background, so clearly reddish pixels count too, not just
            // pure red.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
            if (c == highlightColour) ++highlight;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(highlight, 0);
}

// Lines as drawn: bold and larger text take more room, an empty line keeps the font's height,
// and a line the edit wraps is measured whole.
TEST_F(RichEditTest, LineExtentsFollowTheFontsTheLinesAreDrawnIn) {
    // The edit is narrower than the first line, so that line wraps on screen. LineExtents must
    // still give one entry per line of text: three line feeds make four lines.
    edit->SetBounds(0, 0, 60, 40);
    edit->SetText("plain words\nplain words\n\nbig");
    const std::vector<TLineExtent> plain = edit->LineExtents();
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0], plain[1]);
    EXPECT_GT(plain[0].Width, 60) << "measured unwrapped";
    EXPECT_GT(plain[0].Height, 0);
    EXPECT_EQ(plain[2].Width, 0);
    EXPECT_EQ(plain[2].Height, plain[0].Height);

    // The second line starts at 12, after eleven characters and a line feed, so this makes its
    // "plain" bold. "big" starts at 25, after the empty line's own line feed at 24.
    Format(12, 5, clBlack, TFontStyles{fsBold}, "", 0);
    Format(25, 3, clBlack, TFontStyles{}, "", 20);
    const std::vector<TLineExtent> drawn = edit->LineExtents();
    EXPECT_GT(drawn[1].Width, drawn[0].Width);
    EXPECT_EQ(drawn[1].Height, drawn[0].Height);
    EXPECT_GT(drawn[3].Height, drawn[0].Height);
    // The same three letters are compared with their width before the size went from 8 to 20.
    EXPECT_GT(drawn[3].Width, plain[3].Width);
}

// The caret shows in an edit the trainee may type into, not in a read-only one.
TEST_F(RichEditTest, AFocusedReadOnlyEditShowsNoCaret) {
    edit->SetBounds(0, 0, 120, 40);
    form->Show();
    auto* qt = static_cast<QTextEdit*>(edit->Widget());
    // Qt gives the keyboard focus only within the active window, so the form is activated before
    // setFocus is called.
    QApplication::setActiveWindow(form->Widget());
    // A caret that does not blink: the picture cannot fall in its dark half on a slow machine.
    struct SteadyCaret {
        // The member is initialised before the constructor body runs, so it holds the old flash
        // time. The destructor puts it back even when an ASSERT leaves the test early.
        const int flashTime = QApplication::cursorFlashTime();
        SteadyCaret() { QApplication::setCursorFlashTime(0); }
        ~SteadyCaret() { QApplication::setCursorFlashTime(flashTime); }
    } steadyCaret;
    // The editable round comes first and proves that a caret would be seen in the picture. Without
    // it, finding no dark pixels in the read-only round would show nothing.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        edit->SetReadOnly(readOnly);
        // With no text in the edit, the caret is what is left to paint dark pixels.
        edit->SetText(std::string());
        qt->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(qt->hasFocus());
        const QImage picture = qt->viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 128;
        if (readOnly)
            EXPECT_EQ(dark, 0);
        else
            EXPECT_GT(dark, 4) << "the test must see an editable edit's caret";
    }
}

TEST_F(RichEditTest, LinesReplaceTheText) {
    edit->Lines()->Add("first");
    edit->Lines()->Add("second");
    // Add ends each line with a line feed, and the last one does not count as a third, empty line.
    EXPECT_EQ(edit->Text(), "first\nsecond\n");
    EXPECT_EQ(edit->Lines()->Count(), 2);
}

// This test has no fixture, so it starts the application and frees its form itself.
TEST(Cp1252Boundary, CaptionsReachQtAsTheirCharactersAndComeBackUnchanged) {
    test::EnsureTestApplication();
    auto* form = new TForm(nullptr);
    auto* label = new TLabel(form);
    label->SetParent(form);
    const std::string caption = "\x80\xE9\xFF";
    label->SetCaption(caption);
    form->SetCaption(caption);
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->text(), QString::fromUtf8("\u20AC\u00E9\u00FF"));
    EXPECT_EQ(form->Widget()->windowTitle(), QString::fromUtf8("\u20AC\u00E9\u00FF"));
    EXPECT_EQ(label->Caption(), caption);
    form->Free();
}

}  // namespace
}  // namespace ui
