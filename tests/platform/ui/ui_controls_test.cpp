// Basic controls: image canvas and sizing, combo box choice, aligned layout with a
// splitter, the header panel's client area, and a form without caption.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QEvent>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include "platform/ui/combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics_qt.h"
#include "platform/ui/header_panels.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

// Checks basic controls by setting their properties and comparing what they report with the Qt
// widgets beneath them, their pixels and their paint events. The tests share a form whose client
// area is set to 400 by 300 before each one, and the layout test computes its expected positions
// from those two numbers. Tests of repainting show the form and pump messages first, so that the
// first full paint is over before they draw. PaintRecorder then gathers the regions painted from
// that point on, while another test reads the window's backing store directly.
class ControlsTest : public test::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->SetClientWidth(400);
        form->SetClientHeight(300);
    }
};

TEST_F(ControlsTest, AnEmptyImageGetsACanvasOfItsOwnSizeAndAutoSizeFollowsThePicture) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(0, 0, 40, 30);
    // The canvas is asked for only after SetBounds, because an empty picture takes the control's
    // size at this point, here 40 by 30.
    TCanvas* canvas = image->Canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(image->Picture()->Width(), 40);
    EXPECT_EQ(image->Picture()->Height(), 30);
    canvas->Brush.Color = clRed;
    canvas->FillRect(Rect(0, 0, 10, 10));
    // Read back through the picture's bitmap, which shows that the image's canvas draws on the
    // picture itself.
    EXPECT_EQ(image->Picture()->Bitmap()->Canvas()->GetPixel(5, 5), clRed);

    image->SetAutoSize(true);
    TBitmap bigger;
    bigger.SetSize(64, 48);
    image->Picture()->SetBitmap(&bigger);
    EXPECT_EQ(image->Width(), 64);
    EXPECT_EQ(image->Height(), 48);
}

// Collects the regions a widget is asked to repaint.
class PaintRecorder : public QObject {
public:
    // Qt drops the filter by itself when the recorder is destroyed, so a recorder on the stack may
    // go before the widget.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    // Adds to what was painted before, so a test must empty the region between two checks.
    // Returning false lets the event go on to the widget, which still paints itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(ControlsTest, DrawingOnAnImageRepaintsOnlyThePlacesDrawnOn) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(0, 0, 320, 200);
    TCanvas* canvas = image->Canvas();
    form->Show();
    Application->ProcessMessages();
    // Attached only after the first pump, since the full paint on showing would otherwise cover
    // the whole image and the checks for untouched places would fail.
    PaintRecorder recorder(image->Widget());

    TBitmap sprite;
    sprite.SetSize(10, 10);
    canvas->Draw(200, 150, &sprite);
    canvas->Brush.Color = clRed;
    canvas->FillRect(Rect(3, 4, 13, 9));
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_TRUE(recorder.painted.contains(QRect(200, 150, 10, 10)));
    // Rect takes right and bottom edges that are not included, QRect takes a width and a height:
    // 13 - 3 = 10 and 9 - 4 = 5.
    EXPECT_TRUE(recorder.painted.contains(QRect(3, 4, 10, 5)));
    // This point lies between the two places drawn on, so it also catches a repaint of one
    // rectangle around both. The next point lies outside even that rectangle and catches a repaint
    // of the whole image.
    EXPECT_FALSE(recorder.painted.contains(QPoint(100, 100)));
    EXPECT_FALSE(recorder.painted.contains(QPoint(250, 20)));
    // A grab makes the widget paint itself, which the recorder gathers too, so it comes after the
    // region checks and before the region is emptied.
    QImage shown = image->Widget()->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 0, 0));

    // A new picture repaints the whole image.
    recorder.painted = QRegion();
    // The new picture is 10 by 10 on an image of 320 by 200, so the point checked lies outside it,
    // where the old picture has to be wiped.
    image->Picture()->SetBitmap(&sprite);
    Application->ProcessMessages();
    EXPECT_TRUE(recorder.painted.contains(QPoint(100, 100)));
}

// What the window itself shows, not a grab: the places drawn on reach the window's own
// pixels at the image's place inside its panel, and nothing beside them changes.
TEST_F(ControlsTest, PlacesDrawnOnAnImageReachTheWindowAtTheImagesPlace) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 20, 300, 200);
    auto* image = new TImage(form);
    image->SetParent(panel);
    image->SetBounds(5, 7, 200, 100);
    TCanvas* canvas = image->Canvas();
    canvas->Brush.Color = clBlue;
    canvas->FillRect(Rect(0, 0, 200, 100));
    form->Show();
    Application->ProcessMessages();
    canvas->Brush.Color = clRed;
    canvas->FillRect(Rect(30, 40, 38, 45));
    // Runs past the image's edge at 200 by 100, so just 195 to 199 across and 95 to 99 down can
    // show. The last two checks look at both sides of that edge.
    canvas->FillRect(Rect(195, 95, 210, 110));
    Application->ProcessMessages();
    Application->ProcessMessages();
    QPaintDevice* device = form->Widget()->backingStore()->paintDevice();
    // The cast below is valid only if the backing store paints into a QImage, so the test must
    // stop here otherwise.
    ASSERT_EQ(device->devType(), QInternal::Image);
    const QImage& window = *static_cast<QImage*>(device);
    // Adds up the offsets from the image to the window, so that shown() can take the image's own
    // coordinates.
    const QPoint origin = image->Widget()->mapTo(form->Widget()->window(), QPoint(0, 0));
    // The mask drops the alpha byte and leaves red, green and blue to compare.
    const auto shown = [&](int x, int y) { return window.pixel(origin + QPoint(x, y)) & 0xFFFFFF; };
    EXPECT_EQ(shown(30, 40), 0xFF0000u);
    // The last pixel filled: right edge 38 and bottom edge 45 are not included. The three checks
    // after it look just outside, to the left, to the right and below.
    EXPECT_EQ(shown(37, 44), 0xFF0000u);
    EXPECT_EQ(shown(29, 40), 0x0000FFu);
    EXPECT_EQ(shown(38, 44), 0x0000FFu);
    EXPECT_EQ(shown(30, 45), 0x0000FFu);
    EXPECT_EQ(shown(199, 99), 0xFF0000u);
    EXPECT_NE(shown(200, 99), 0xFF0000u);
}

TEST_F(ControlsTest, ComboBoxKeepsTextAndIndexTogether) {
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetStyle(csDropDownList);
    combo->Items()->Add("Air");
    combo->Items()->Add("Nitrogen");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "Nitrogen");
    EXPECT_EQ(static_cast<QComboBox*>(combo->Widget())->currentIndex(), 1);
    // Matches "Air" whatever the case of the letters, and the index follows the text.
    combo->SetText("air");
    EXPECT_EQ(combo->ItemIndex(), 0);
    // With two items an index of 5 is out of range: it clears the choice and the text and is not
    // cut down to the last item.
    combo->SetItemIndex(5);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(ControlsTest, AlignedControlsShareTheClientAreaAndASplitterResizesItsNeighbour) {
    auto* status = new TStatusBar(form);
    status->SetParent(form);
    auto* left = new TPanel(form);
    left->SetWidth(120);
    left->SetAlign(alLeft);
    left->SetParent(form);
    auto* splitter = new TSplitter(form);
    // Given no alignment of its own, the splitter must still land against the left panel, which
    // was put on the form before it.
    splitter->SetParent(form);
    auto* right = new TPanel(form);
    right->SetAlign(alClient);
    right->SetParent(form);

    EXPECT_EQ(status->Top(), 300 - status->Height());
    EXPECT_EQ(left->Height(), 300 - status->Height());
    EXPECT_EQ(splitter->Left(), 120);
    // The left panel's 120 plus the splitter's own width of 3.
    EXPECT_EQ(right->Left(), 123);
    EXPECT_EQ(right->Width(), 400 - 123);

    splitter->DragBy(30, 0);
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(right->Left(), 153);
    // From 150 this would give -350, so the width stops at the splitter's minimum.
    splitter->DragBy(-500, 0);
    EXPECT_EQ(left->Width(), splitter->MinSize());

    form->SetClientWidth(500);
    EXPECT_EQ(right->Width(), 500 - right->Left());
}

TEST_F(ControlsTest, AHeaderPanelPlacesItsChildrenBelowItsCaption) {
    auto* panel = new THeaderPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 150);
    panel->SetCaption("Groups");
    auto* inside = new TPanel(form);
    inside->SetAlign(alClient);
    inside->SetParent(panel);
    EXPECT_EQ(panel->ClientHeight(), 150 - panel->CaptionHeight());
    EXPECT_EQ(inside->Height(), panel->ClientHeight());
    // Asks the Qt widgets for the real offset, since equal heights alone would not show that the
    // child sits below the caption.
    EXPECT_EQ(inside->Widget()->mapTo(panel->Widget(), QPoint(0, 0)).y(), panel->CaptionHeight());
}

TEST_F(ControlsTest, ALabelSizesItselfToItsText) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption("A fairly long caption");
    int width = label->Width();
    EXPECT_EQ(width, label->Canvas()->TextWidth("A fairly long caption"));
    label->SetCaption("Short");
    EXPECT_LT(label->Width(), width);
    label->SetAutoSize(false);
    label->SetCaption("A fairly long caption again");
    // With automatic sizing off the longer caption leaves the width as "Short" had set it.
    EXPECT_EQ(label->Width(), label->Canvas()->TextWidth("Short"));

    // Placed before it has a text, a word-wrapped label keeps its width and takes the
    // height of the text it is given later.
    auto* wrapped = new TLabel(form);
    wrapped->SetBounds(10, 10, 120, 13);
    wrapped->SetParent(form);
    wrapped->SetWordWrap(true);
    wrapped->SetCaption("A text long enough to wrap onto more than one line of the label");
    EXPECT_EQ(wrapped->Width(), 120);
    // More than two lines high, so the text must have wrapped onto at least three.
    EXPECT_GT(wrapped->Height(), 2 * wrapped->Canvas()->TextHeight("X"));
}

// On a black form each control keeps its class's colour; only labels take the form's.
TEST_F(ControlsTest, EachControlClassHasItsOwnDefaultColour) {
    form->SetColor(clBlack);
    auto* bar = new TStatusBar(form);
    bar->SetParent(form);
    bar->SetSimplePanel(true);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 40);
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    auto* label = new TLabel(form);
    label->SetParent(form);
    // The label's row expects clBtnFace from Color() even on the black form; that it follows the
    // form is told by ParentColor() alone.
    const struct {
        const char* name;
        TControl* control;
        TColor colour;
        bool parentColor;
    } cases[] = {
        {"status bar", bar, clBtnFace, false},
        {"panel", panel, clBtnFace, false},
        {"combo box", combo, clWindow, false},
        {"label", label, clBtnFace, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->Color(), c.colour);
        EXPECT_EQ(c.control->ParentColor(), c.parentColor);
    }
    form->Show();
    for (TControl* painted : {static_cast<TControl*>(bar), static_cast<TControl*>(panel)}) {
        QImage picture = painted->Widget()->grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), ToQColor(clBtnFace));
    }
    // Switched on after the form is shown, so the panel has to take up the form's black at its
    // next paint.
    panel->SetParentColor(true);
    QImage taken = panel->Widget()->grab().toImage();
    EXPECT_EQ(taken.pixelColor(50, 20), QColor(Qt::black));
}

TEST_F(ControlsTest, AControlTakesItsParentsFontUnlessItsOwnWasChanged) {
    form->Font().Name = "Arial";
    form->Font().Size = 12;
    form->SyncStyle();
    auto* plain = new TLabel(form);
    plain->SetParent(form);
    auto* red = new TLabel(form);
    // Changed before the label has a parent, so joining the form must not overwrite it.
    red->Font().Color = clRed;
    red->Font().Style = TFontStyles{fsBold};
    red->SetParent(form);
    EXPECT_EQ(plain->Font().Name, "Arial");
    EXPECT_EQ(plain->Font().Size, 12);
    EXPECT_EQ(red->Font().Color, clRed);
    // One changed field detaches the whole font: name and size stay at the label's defaults and do
    // not come from the form.
    EXPECT_EQ(red->Font().Name, "MS Sans Serif");
    EXPECT_FALSE(red->ParentFont());

    form->Font().Size = 14;
    // The size is set directly on the font, and SyncStyle() is called before the labels are
    // checked for it.
    form->SyncStyle();
    EXPECT_EQ(plain->Font().Size, 14);
    EXPECT_EQ(red->Font().Size, 8);
}

class TNoCaptionForm : public TForm {
public:
    TNoCaptionForm() : TForm(nullptr) {}
    void CreateParams(TCreateParams& params) override {
        // The base fills in the style first; clearing the caption bit before that could be undone
        // by it.
        TForm::CreateParams(params);
        params.Style &= ~WS_CAPTION;
    }
};

TEST_F(ControlsTest, AFormThatClearsTheCaptionStyleShowsWithoutFrame) {
    auto* splash = new TNoCaptionForm();
    splash->SetFormStyle(fsStayOnTop);
    splash->Show();
    EXPECT_TRUE(splash->Widget()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    // The fixture's ordinary form is the counterpart: it keeps its frame.
    EXPECT_FALSE(form->Widget()->windowFlags() & Qt::FramelessWindowHint);
    // The form was made without an owner, so the test has to free it.
    splash->Free();
}

}  // namespace
}  // namespace ui
