/*
 * Checks the program's message box: layout, captions, results, pictures and sounds. A modal hook
 * runs while the box is open, copies what it shows into a Seen record, runs an optional callback
 * and may press a button; the test then compares the record after the box has closed. Sounds go to
 * a recorder that collects their names, and pictures and texts come from files written by the
 * fixture. Widths are measured twice, in whole pixels by the canvas and in fractions by the
 * label's window, because the layout must hold the text as it is really drawn.
 */
#include "foundation/msg_box.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "platform/media/wave_sound.h"
#include "platform/ui/bevel.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/graphics.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/modal.h"
#include "platform/ui/test_seams.h"
#include "platform/ui/ui_test_support.h"
#include "working_folder_fixture.h"

namespace {

// What the box looked like while it was open.
struct Seen {
    std::string caption;
    // These values are copied while the box is open, so they stay valid for comparison whatever
    // happens to the controls afterwards.
    int clientWidth = 0;
    int clientHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int labelWidth = 0;
    int labelHeight = 0;
    int bevelWidth = 0;
    int bevelHeight = 0;
    int lines = 0;  // of the label's text as drawn
    struct Button {
        bool visible;
        int left;
        int top;
        std::string caption;
    } buttons[3];  // BitBtn2 (left), BitBtn1 (middle), BitBtn3 (right)
    std::string active;
};

// The program folder is the working folder: "MSG", "SND" and "BMP" lie there.
class MsgBoxTest : public WorkingFolderTest {
protected:
    void SetUp() override {
        WorkingFolderTest::SetUp();
        ui::test::EnsureTestApplication();
        // The language names the folder below MSG from which the box takes its texts, so it must
        // be set before a box is shown.
        AppConfig.Set(CfgLanguage, "GB");
        // The box finds these by position: 0 to 6 are button captions, 7 is the text for a missing
        // picture, and 8 to 11 name the pictures for error, warning, question and information. The
        // unusual captions prove that they come from this file.
        WriteTexts("GB", {"Oui", "Non", "Ok!", "Annuler", "Ignorer", "Reessayer", "Abandon", "Missing picture %1",
                          "ERR", "WARN", "QUEST", "INFO"});
        // Positions matter here too: 3 to 6 are the sounds for warning, question, error and
        // information, 10 is the closing sound, and 11 is one that tests ask for by number.
        WriteKeyed("MSG/SND.MSG", {"Sound error", "Missing %1", "No entry", "warn", "quest", "err", "info", "", "", "",
                                   "close", "special"});
        for (const char* sound : {"warn", "quest", "err", "info", "close", "special"})
            WriteBytes(std::string("SND/") + sound + ".WAV", "RIFF");
        // Every picture has its own width, so the width alone tells which one the box shows.
        WritePicture("ERR", 20, 21);
        WritePicture("WARN", 22, 23);
        WritePicture("QUEST", 24, 25);
        WritePicture("INFO", 26, 27);
        WritePicture("PIC", 101, 51);
        media::SetSoundRecorder([this](const media::SoundCall& call) {
            sounds.push_back(call.name);
            return true;
        });
        box = ui::NewForm<TWinBox>(nullptr);
    }

    // The hook and the recorder hold a pointer to this fixture, and the configuration is shared by
    // the whole program. All three are reset here so that nothing reaches into the next test.
    void TearDown() override {
        box->Free();
        ui::SetModalHook(nullptr);
        media::SetSoundRecorder(nullptr);
        AppConfig.Clear();
        WorkingFolderTest::TearDown();
    }

    void WriteTexts(const std::string& language, std::vector<std::string> texts) {
        WriteKeyed("MSG/" + language + "/MSGBOX.MSG", std::move(texts));
    }
    void WritePicture(const std::string& name, int width, int height) {
        ui::TBitmap bitmap;
        bitmap.SetSize(width, height);
        std::filesystem::create_directories(Host("BMP"));
        // A failed ASSERT leaves only this helper, not the calling test, which would run on
        // without the picture.
        ASSERT_TRUE(bitmap.SaveToFile(Win("BMP/" + name + ".BMP")));
    }

    // Opens the box; while it is open, records it and presses the named button (or none).
    int Show(const char* text, int16_t buttons, int16_t icon = BiNone, unsigned sound = 0,
             const char* picture = nullptr, const std::string& press = "") {
        // The button name is captured by value because the hook stays set after Show has returned,
        // when its parameter may be gone.
        ui::SetModalHook([this, press](ui::TForm& form) {
            // Recording comes first and the click last: the callback may act on the box, and the
            // click closes it.
            seen = Record();
            if (onOpen) onOpen();
            if (!press.empty()) ui::test::FindNamed<ui::TBitBtn>(form, press)->Click();
        });
        return box->ShowBox(text, "Caption", buttons, icon, sound, picture);
    }

    Seen Record() const {
        Seen s;
        s.caption = box->Caption();
        s.clientWidth = box->ClientWidth();
        s.clientHeight = box->ClientHeight();
        s.imageWidth = box->Image->Width();
        s.imageHeight = box->Image->Height();
        s.labelWidth = box->Label->Width();
        s.labelHeight = box->Label->Height();
        s.bevelWidth = box->Bevel->Width();
        s.bevelHeight = box->Bevel->Height();
        s.lines = DrawnLines();
        // Left to right on screen, which differs from the numbering of the buttons. Tests use
        // index 0 for left, 1 for middle and 2 for right.
        const ui::TBitBtn* order[] = {box->BitBtn2, box->BitBtn1, box->BitBtn3};
        for (int i = 0; i < 3; ++i)
            s.buttons[i] = {order[i]->Visible(), order[i]->Left(), order[i]->Top(), order[i]->Caption()};
        // An empty name stands for a box without an active control, as when it has no buttons.
        s.active = box->ActiveControl() != nullptr ? box->ActiveControl()->Name() : "";
        return s;
    }

    // The lines the label's text takes as its window draws it: the rows that hold ink.
    int DrawnLines() const {
        // Renders the label's window into an image and finds the lowest row with a dark pixel.
        // Dividing by the row height gives the line: with rows of 13, ink last seen in row 30
        // gives 30 / 13 + 1 = 3 lines. An image without ink gives 0.
        QWidget* label = box->Label->Widget();
        QImage image(label->size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, which could be mistaken for ink.
        image.fill(Qt::white);
        label->render(&image);
        int lastInk = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Text edges are smoothed into greys; the limit counts clearly dark pixels and
                // skips the faint ones.
                if (qGray(image.pixel(x, y)) < 160) {
                    lastInk = y;
                    // One dark pixel is enough for a row, so the scan moves on to the next.
                    break;
                }
            }
        }
        return lastInk < 0 ? 0 : lastInk / box->Label->Canvas()->TextHeight("Wg") + 1;
    }

    // The width the label's window draws a text in, to the fraction of a pixel.
    double DrawnWidth(const std::string& text) const {
        const QWidget* label = box->Label->Widget();
        // Uses the font of the label's own window, so the result depends on the font that window
        // has at the time of the call.
        return QFontMetricsF(label->font(), label).horizontalAdvance(QString::fromLatin1(text.c_str()));
    }

    // A text of words whose drawn width lies in [lo, hi), or an empty one.
    std::string TextOfDrawnWidth(double lo, double hi) const {
        // Whole words bring the text to within about 60 pixels of the target. The loops then try
        // up to 12 x 8 x 6 = 576 endings of a, m and i, whose different widths add up in small
        // fractions, and return the first text that falls in the range.
        std::string words;
        while (DrawnWidth(words + " leave") < lo - 60) words += words.empty() ? "leave" : " leave";
        for (int a = 0; a < 12; ++a) {
            for (int m = 0; m < 8; ++m) {
                for (int i = 0; i < 6; ++i) {
                    const std::string text = words + " " + std::string(size_t(a), 'a') + std::string(size_t(m), 'm') +
                                             " " + std::string(size_t(i), 'i');
                    const double width = DrawnWidth(text);
                    if (width >= lo && width < hi) return text;
                }
            }
        }
        // Callers must check for the empty text, because it depends on the font whether an ending
        // fits.
        return "";
    }

    TWinBox* box = nullptr;
    Seen seen;
    // Run by the hook while the box is open, after the record is taken; left empty by tests that
    // do not need it.
    std::function<void()> onOpen;
    std::vector<std::string> sounds;
};

TEST_F(MsgBoxTest, LayoutOfButtonKinds) {
    // A null caption means the button must be hidden. The short text keeps the label at 215 x 40,
    // so the width is 215 + 67 = 282. The height is 40 + 17 + 16 = 73 without buttons and 25 + 8
    // more, 106, with them. The unknown kind 99 still gets the button space, though no button
    // shows.
    const struct {
        int16_t kind;
        int height;
        const char* left;
        const char* middle;
        const char* right;
        int leftAt;
        int rightAt;
        const char* active;
    } cases[] = {
        {BbNone, 73, nullptr, nullptr, nullptr, 0, 0, nullptr},
        {BbYes, 106, nullptr, "Oui", nullptr, 0, 0, "BitBtn1"},
        {BbNo, 106, nullptr, "Non", nullptr, 0, 0, "BitBtn1"},
        {BbOk, 106, nullptr, "Ok!", nullptr, 0, 0, "BitBtn1"},
        {BbIgnore, 106, nullptr, "Ignorer", nullptr, 0, 0, "BitBtn1"},
        {BbCancel, 106, nullptr, "Annuler", nullptr, 0, 0, "BitBtn1"},
        {BbRetry, 106, nullptr, "Reessayer", nullptr, 0, 0, "BitBtn1"},
        {BbAbort, 106, nullptr, "Abandon", nullptr, 0, 0, "BitBtn1"},
        {BbYesNo, 106, "Oui", nullptr, "Non", 47, 163, "BitBtn2"},
        {BbOkCancel, 106, "Ok!", nullptr, "Annuler", 47, 163, "BitBtn2"},
        {BbYesNoCancel, 106, "Oui", "Non", "Annuler", 17, 193, "BitBtn1"},
        {BbAbortRetryIgnore, 106, "Abandon", "Reessayer", "Ignorer", 17, 193, "BitBtn1"},
        {99, 106, nullptr, nullptr, nullptr, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Show("Short", c.kind);
        EXPECT_EQ(seen.caption, "Caption");
        EXPECT_EQ(seen.clientWidth, 282);
        EXPECT_EQ(seen.clientHeight, c.height);
        const char* captions[] = {c.left, c.middle, c.right};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(seen.buttons[i].visible, captions[i] != nullptr) << i;
            // Hidden buttons are placed as well, so the top is checked for all three.
            EXPECT_EQ(seen.buttons[i].top, 74);
            if (captions[i] != nullptr) {
                EXPECT_EQ(seen.buttons[i].caption, captions[i]);
            }
        }
        if (c.middle != nullptr) {
            // Centred: 282 / 2 - 36 = 105. Pairs stand 58 pixels to either side of this, at 47 and
            // 163, and the outer two of three stand 88 away, at 17 and 193.
            EXPECT_EQ(seen.buttons[1].left, 105);
        }
        if (c.left != nullptr) {
            EXPECT_EQ(seen.buttons[0].left, c.leftAt);
            EXPECT_EQ(seen.buttons[2].left, c.rightAt);
        }
        if (c.active != nullptr) {
            EXPECT_EQ(seen.active, c.active);
        }
    }
}

TEST_F(MsgBoxTest, PressedButtonGivesItsModalResult) {
    // The result follows the kind of box, not the button: BitBtn1 gives OK, Yes, No or Retry
    // depending on its caption.
    const struct {
        int16_t kind;
        const char* press;
        int result;
    } cases[] = {
        {BbOk, "BitBtn1", ui::mrOk},
        {BbYes, "BitBtn1", ui::mrYes},
        {BbYesNo, "BitBtn2", ui::mrYes},
        {BbYesNo, "BitBtn3", ui::mrNo},
        {BbOkCancel, "BitBtn3", ui::mrCancel},
        {BbYesNoCancel, "BitBtn1", ui::mrNo},
        {BbAbortRetryIgnore, "BitBtn2", ui::mrAbort},
        {BbAbortRetryIgnore, "BitBtn1", ui::mrRetry},
        {BbAbortRetryIgnore, "BitBtn3", ui::mrIgnore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show("Pick", c.kind, BiNone, 0, nullptr, c.press), c.result) << c.kind << c.press;
}

TEST_F(MsgBoxTest, WideLinesWidenTheLabelUpToALimit) {
    ui::TCanvas& canvas = *box->Label->Canvas();
    std::string medium = "medium";
    while (canvas.TextWidth(medium) <= 300) medium += " medium";
    const int w = canvas.TextWidth(medium);
    // The short first line shows that the widest line decides the width, not the first one.
    Show(("Short\n" + medium).c_str(), BbOk);
    EXPECT_EQ(box->Label->Width(), w);
    EXPECT_EQ(box->Bevel->Width(), w + 51);
    EXPECT_EQ(seen.clientWidth, w + 67);
    // The button stays centred in the widened box; for w = 310 that is 377 / 2 - 36 = 152.
    EXPECT_EQ(seen.buttons[1].left, (w + 67) / 2 - 36);

    std::string wide = "wide";
    while (canvas.TextWidth(wide) < 600) wide += " wide";
    const int wideWidth = canvas.TextWidth(wide);
    Show(wide.c_str(), BbNone);
    // From 550 pixels on, the label goes back to its normal 215 and wraps instead of growing.
    EXPECT_EQ(box->Label->Width(), 215) << "too wide to widen: it wraps";
    // Whole widths plus one: a text of 620 pixels gives 620 / 215 + 1 = 3 rows. With rows of 13
    // that is 39 pixels, so the minimum of 40 below decides.
    const int rows = wideWidth / 215 + 1;
    const int height = std::max(40, canvas.TextHeight("Wg") * rows);
    EXPECT_EQ(box->Label->Height(), height);
    EXPECT_EQ(seen.clientHeight, height + 17 + 16);
}

// The main window's closing question, in both languages of the sample product: the label is
// widened for it and must hold it on one line as it is drawn.
TEST_F(MsgBoxTest, TheClosingQuestionShowsOnOneLine) {
    for (const char* text :
         {"Do you really want to leave the training?", "Voulez-vous vraiment quitter la formation ?"}) {
        SCOPED_TRACE(text);
        Show(text, BbYesNo, BiQuestion);
        // Proves that the label was widened; at its normal width the checks below could pass for a
        // text that never needed it.
        EXPECT_GT(seen.labelWidth, 215);
        // The drawn width can have a fraction, and a label even part of a pixel too narrow would
        // wrap the last word.
        EXPECT_GE(seen.labelWidth, DrawnWidth(text));
        EXPECT_EQ(seen.lines, 1);
        EXPECT_EQ(seen.bevelWidth, seen.labelWidth + 51);
        EXPECT_EQ(seen.clientWidth, seen.labelWidth + 67);
    }
}

// Lines drawn a fraction of a pixel past a whole one, at the edges the layout decides on.
TEST_F(MsgBoxTest, LinesAreMeasuredToTheWholePixelsTheyCover) {
    Show("x", BbNone);  // the label's window takes the box's font
    // Each range is half a pixel wide and lies beside a limit of the layout. A text of 215.2
    // pixels covers 216 whole ones, so the label must grow to 216; one of 549.2 covers 550 and is
    // already too wide to widen.
    const struct {
        double from, to;  // drawn width
        int width;        // of the label
        int height;
        bool oneLine;
    } cases[] = {
        {214.5, 215.0, 215, 40, true},   // keeps 215 x 40
        {215.0, 215.5, 216, 40, true},   // widened to the pixel it needs
        {548.0, 548.5, 549, 40, true},   // still narrower than 550
        {549.0, 549.5, 215, 40, false},  // covers 550 pixels: wraps, in three rows of 13
    };
    for (const auto& c : cases) {
        const std::string text = TextOfDrawnWidth(c.from, c.to);
        // Without this check a font that yields no fitting text would let the case run on an empty
        // string and test nothing.
        ASSERT_FALSE(text.empty()) << c.from;
        SCOPED_TRACE(testing::Message() << DrawnWidth(text) << ": " << text);
        Show(text.c_str(), BbOk);
        EXPECT_EQ(seen.labelWidth, c.width);
        EXPECT_EQ(seen.labelHeight, c.height);
        EXPECT_EQ(seen.bevelWidth, c.width + 51);
        EXPECT_EQ(seen.bevelHeight, c.height + 17);
        EXPECT_EQ(seen.clientWidth, c.width + 67);
        EXPECT_EQ(seen.clientHeight, c.height + 17 + 16 + 25 + 8);
        if (c.oneLine) {
            EXPECT_EQ(seen.lines, 1);
        } else {
            // At least three, because wrapping at blanks can leave part of a row unused and need
            // more rows than the division gives.
            EXPECT_GE(seen.lines, 3);
        }
    }
}

// Three lines, the widest widening the label: each row counts, a line as wide as the label
// two of them, and every line shows whole. The box is kept as a picture for a person to see.
TEST_F(MsgBoxTest, ABoxOfThreeLinesShowsEachLineWhole) {
    const char* text = "The training is over.\nDo you really want to leave the training?\nYour results are kept.";
    // The picture has to be taken inside the callback, while the box is still open.
    onOpen = [this] {
        const std::filesystem::path folder = ORV_ARTIFACT_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui::GrabToPng(box, (folder / "msg-box-three-lines.png").string()));
    };
    Show(text, BbOk, BiInformation);
    const int rowHeight = box->Label->Canvas()->TextHeight("Wg");
    EXPECT_EQ(seen.labelWidth, box->Label->Canvas()->TextWidth("Do you really want to leave the training?"));
    // One row for each short line and two for the widest, whose width divided by the label's equal
    // width gives 1, plus 1. The label is thus one row higher than the three lines drawn.
    EXPECT_EQ(seen.labelHeight, 4 * rowHeight);
    EXPECT_EQ(seen.bevelHeight, 4 * rowHeight + 17);
    EXPECT_EQ(seen.clientHeight, 4 * rowHeight + 17 + 16 + 25 + 8);
    EXPECT_EQ(seen.lines, 3);
}

TEST_F(MsgBoxTest, IconsBringPicturesAndSounds) {
    Show("e", BbOk, BiError, 0, nullptr, "BitBtn1");
    EXPECT_EQ(seen.imageWidth, 20);
    // The opening sound comes first and the closing sound second, both taken from SND.MSG and
    // turned into paths below SND.
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND\\err.WAV", "SND\\close.WAV"}));
    const struct {
        int16_t icon;
        int width;
        const char* sound;
    } cases[] = {
        {BiWarning, 22, "SND\\warn.WAV"}, {BiQuestion, 24, "SND\\quest.WAV"}, {BiInformation, 26, "SND\\info.WAV"}};
    for (const auto& c : cases) {
        // Every shown box adds to the list, so it is emptied to make index 0 the opening sound of
        // this case.
        sounds.clear();
        Show("i", BbOk, c.icon);
        EXPECT_EQ(seen.imageWidth, c.width);
        // Stops before sounds[0] is read from an empty list.
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds[0], c.sound);
    }

    // No icon kind: the picture stays and no opening sound plays.
    sounds.clear();
    Show("keep", BbOk, BiNone);
    // Still the 26 pixels of the information picture from the last case, so the order of these
    // calls matters.
    EXPECT_EQ(seen.imageWidth, 26);
    // No button is pressed here, yet the closing sound plays: it belongs to the closing of the
    // box, not to the click.
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND\\close.WAV"}));
    // A picture name and a sound entry replace the icon's.
    sounds.clear();
    Show("pic", BbOk, BiError, 11, "PIC");
    EXPECT_EQ(seen.imageWidth, 101);
    EXPECT_EQ(seen.imageHeight, 51);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND\\special.WAV", "SND\\close.WAV"}));
    // A missing picture falls back to what the image shows.
    Show("missing", BbOk, BiNone, 0, "NOPE");
    EXPECT_EQ(seen.imageWidth, 101);
}

TEST_F(MsgBoxTest, SilentBoxPlaysNothing) {
    // Silence wins over both the icon's sound and an explicitly chosen entry, and it covers the
    // closing sound too.
    box->Silent = 1;
    Show("quiet", BbOk, BiError, 11);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(MsgBoxTest, LanguageChangeReloadsTheCaptions) {
    // The first box reads the GB captions, so the second one can only pass if the language is
    // looked at again on each show.
    Show("x", BbOk);
    EXPECT_EQ(seen.buttons[1].caption, "Ok!");
    WriteTexts("FR", {"Oui", "Non", "D'accord"});
    AppConfig.Set(CfgLanguage, "FR");
    Show("x", BbOk);
    EXPECT_EQ(seen.buttons[1].caption, "D'accord");
}

TEST_F(MsgBoxTest, SecondShowWhileOpenIsRefused) {
    // Starts at a value that is no expected result, which shows that the inner call really ran and
    // returned.
    int inner = -1;
    onOpen = [&] { inner = box->ShowBox("again", "Other", BbYes, BiNone, 0, nullptr); };
    EXPECT_EQ(Show("first", BbOk, BiNone, 0, nullptr, "BitBtn1"), ui::mrOk);
    // The refused call reports a cancel without waiting, so a caller that treats cancel as "do
    // nothing" needs no special case.
    EXPECT_EQ(inner, ui::mrCancel);
    EXPECT_EQ(seen.caption, "Caption");
    // Read after closing, since the record was taken before the inner call; the first text must
    // have survived it.
    EXPECT_EQ(box->Label->Caption(), "first");
}

TEST_F(MsgBoxTest, BoxPositionHoldsForOneBox) {
    box->SetBoxPosition(100, 50, 7, 3);
    // The box leaves automatic centring, and the last two arguments are added to the first two:
    // 100 + 7 and 50 + 3.
    EXPECT_EQ(box->Position(), ui::poDesigned);
    EXPECT_EQ(box->Left(), 107);
    EXPECT_EQ(box->Top(), 53);
    Show("placed", BbOk);
    // Showing a box uses up the position, so the next one is centred again unless it is set anew.
    EXPECT_EQ(box->Position(), ui::poScreenCenter);
}

TEST_F(MsgBoxTest, PicturesAreShownScaledOrAtTheirSize) {
    // Pictures are shown by other methods than ShowBox, so the hook is set directly and only
    // records.
    ui::SetModalHook([this](ui::TForm&) { seen = Record(); });
    box->ShowPictureScaled("PIC", 0.5f);
    // Sizes are cut to whole pixels: 101 x 0.5 = 50.5 gives 50, and 51 x 0.5 = 25.5 gives 25.
    EXPECT_EQ(seen.imageWidth, 50);
    EXPECT_EQ(seen.imageHeight, 25);
    EXPECT_EQ(seen.clientWidth, 50);
    // The picture's 25 pixels plus 25 + 35 for the button and the space around it, 85 in all; the
    // button starts 5 below the picture, at 30.
    EXPECT_EQ(seen.clientHeight, 25 + 25 + 35);
    EXPECT_TRUE(seen.buttons[1].visible);
    EXPECT_EQ(seen.buttons[1].caption, "Ok!");
    EXPECT_EQ(seen.buttons[1].top, 30);

    box->ShowPicture("PIC", 0, 0);
    EXPECT_EQ(seen.imageWidth, 101);
    EXPECT_EQ(seen.imageHeight, 51);
    EXPECT_EQ(seen.caption, "");

    box->ShowPicture("NOPE", 0, 0);
    // Exactly one box, so the two earlier calls with an existing picture reported nothing.
    ASSERT_EQ(boxes.size(), 1u);
    // Entry 7 of the texts, with %1 replaced by the path that was tried.
    EXPECT_EQ(boxes[0].text, "Missing picture BMP\\NOPE.BMP");
    EXPECT_EQ(boxes[0].caption, "MSGBOX");
    EXPECT_EQ(seen.imageWidth, 101) << "the previous picture";
}

}  // namespace
