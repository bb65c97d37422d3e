// Mouse and keyboard reach the program's handlers as the class library delivers them.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

class InputTest : public test::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->SetClientWidth(300);
        form->SetClientHeight(200);
    }

    static void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::ShiftModifier);
        QCoreApplication::sendEvent(w, &event);
    }
    // Where the window system delivers the mouse at a point of the client area: the widget Qt
    // finds under it, or the client area itself.
    QWidget* Under(QPoint at) const {
        QWidget* hit = form->Widget()->childAt(at);
        return hit != nullptr ? hit : form->Widget();
    }
    void ClickAt(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
        QWidget* hit = Under(at);
        const QPoint local = hit->mapFrom(form->Widget(), at);
        Mouse(hit, QEvent::MouseButtonPress, button, local);
        Mouse(hit, QEvent::MouseButtonRelease, button, local);
    }
    static void Key(QWidget* w, int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &event);
    }
};

TEST_F(InputTest, MouseDownAndUpCarryButtonShiftAndPositionThenAReleaseInsideClicks) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(10, 10, 50, 50);
    std::vector<std::string> log;
    image->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        log.push_back("down " + std::to_string(b) + " " + std::to_string(s & ssShift) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    };
    image->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    image->OnClick = [&](TObject*) { log.push_back("click"); };
    form->Show();
    Mouse(image->Widget(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 7));
    Mouse(image->Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(6, 8));
    Mouse(image->Widget(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 7));
    Mouse(image->Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(80, 8));
    EXPECT_EQ(log, (std::vector<std::string>{"down 0 1 5,7", "up 0 6,8", "click", "down 0 1 5,7", "up 0 80,8"}));
}

TEST_F(InputTest, TheSecondPressOfADoubleClickSaysSo) {
    auto* edit = new TRichEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 80);
    std::vector<bool> doubled;
    edit->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
        doubled.push_back((s & ssDouble) != 0);
    };
    form->Show();
    QWidget* text = static_cast<QAbstractScrollArea*>(edit->Widget())->viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease})
        Mouse(text, type, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(doubled, (std::vector<bool>{false, true}));
}

TEST_F(InputTest, APressOnAControlIsNotAlsoAPressOnItsParent) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* label = new TLabel(form);
    label->SetParent(panel);
    label->SetCaption("Smith");
    std::string log;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "panel-down "; };
    panel->OnClick = [&](TObject*) { log += "panel-click "; };
    label->OnClick = [&](TObject*) { log += "label-click "; };
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "form-down "; };
    form->Show();
    Mouse(label->Widget(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(1, 1));
    Mouse(label->Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(1, 1));
    EXPECT_EQ(log, "label-click ");
}

// A transparent image made after a panel lies over it, as a scene's pictures lie over the
// explanation panel. Windowed controls stay above images, so a press on the panel's text
// reaches the text, once for each button, and the image only gets the presses beside it.
TEST_F(InputTest, APressOnATextUnderALaterTransparentImageReachesTheText) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 200, 80);
    auto* edit = new TRichEdit(form);
    edit->SetParent(panel);
    edit->SetBounds(4, 4, 192, 72);
    edit->SetReadOnly(true);
    edit->SetText("Read the gauge manual.");
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(0, 0, 300, 200);
    image->SetTransparent(true);
    image->BringToFront();
    std::vector<std::string> log;
    edit->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        log.push_back("text " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    image->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        log.push_back("image " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();
    const QPoint onText = edit->Widget()->mapTo(form->Widget(), QPoint(10, 8));
    ClickAt(onText, Qt::LeftButton);
    ClickAt(onText, Qt::RightButton);
    ClickAt(image->Widget()->mapTo(form->Widget(), QPoint(250, 150)), Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"text 0 10,8", "text 1 10,8", "image 0 250,150"}));
}

// An image without a picture, as each scene object's control is, has no widget on screen: a
// scene moves a hundred of them at every tick. The mouse still finds it where it lies, above
// the pictures made before it and beneath the windowed controls.
TEST_F(InputTest, AnImageWithoutAPictureIsFoundThroughTheWidgetBeneathIt) {
    auto* scene = new TImage(form);
    scene->SetParent(form);
    scene->SetBounds(0, 0, 300, 200);
    TBitmap picture;
    picture.SetSize(300, 200);
    scene->Picture()->SetBitmap(&picture);
    auto* object = new TImage(form);
    object->SetParent(form);
    object->SetBounds(40, 30, 20, 10);
    object->SetCursor(crCross);
    object->SetHint("Valve");
    object->SetShowHint(true);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(50, 35, 40, 20);
    std::vector<std::string> log;
    object->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        log.push_back("object " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    object->OnClick = [&](TObject*) { log.push_back("click"); };
    scene->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        log.push_back("scene " + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();
    EXPECT_TRUE(object->Visible());
    EXPECT_TRUE(object->Windowless());
    EXPECT_FALSE(object->Widget()->isVisible());
    EXPECT_FALSE(scene->Windowless());

    QWidget* client = form->Widget();
    ClickAt(QPoint(45, 33));   // the object, over the scene
    ClickAt(QPoint(55, 38));   // the button over the object
    ClickAt(QPoint(100, 90));  // the scene beside it
    EXPECT_EQ(log, (std::vector<std::string>{"object 0 5,3", "click", "scene 100,90"}));

    // A release that another widget gets (a pop-up menu the press opened) is not the object's.
    log.clear();
    const QPoint onObject(45, 33);
    Mouse(Under(onObject), QEvent::MouseButtonPress, Qt::LeftButton, Under(onObject)->mapFrom(client, onObject));
    Mouse(button->Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(1, 1));
    Mouse(Under(onObject), QEvent::MouseButtonRelease, Qt::LeftButton, Under(onObject)->mapFrom(client, onObject));
    EXPECT_EQ(log, (std::vector<std::string>{"object 0 5,3"}));

    // Its cursor and hint show over it, and the scene's own come back beside it.
    const auto moveTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(client->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(Under(at), &move);
    };
    moveTo(QPoint(45, 33));
    EXPECT_EQ(scene->Widget()->cursor().shape(), Qt::CrossCursor);
    QHelpEvent help(QEvent::ToolTip, QPoint(45, 33), client->mapToGlobal(QPoint(45, 33)));
    QCoreApplication::sendEvent(scene->Widget(), &help);
    EXPECT_EQ(QToolTip::text(), "Valve");
    QToolTip::hideText();
    moveTo(QPoint(100, 90));
    EXPECT_EQ(scene->Widget()->cursor().shape(), Qt::ArrowCursor);

    // Given a picture it is an image like the others.
    TBitmap small;
    small.SetSize(20, 10);
    object->Picture()->SetBitmap(&small);
    EXPECT_FALSE(object->Windowless());
    EXPECT_TRUE(object->Widget()->isVisible());
}

// Two scene objects, A and B, over a scene picture, each logging what reaches it.
class WindowlessMouseTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        scene = new TImage(form);
        scene->SetParent(form);
        scene->SetBounds(0, 0, 300, 200);
        picture.SetSize(300, 200);
        scene->Picture()->SetBitmap(&picture);
        a = MakeObject("A", 40, 30);
        b = MakeObject("B", 120, 30);
        menu = new TPopupMenu(form);
        menu->OnPopup = [&](TObject*) { log.push_back("B menu"); };
        b->SetPopupMenu(menu);
        scene->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int, int) {
            log.push_back("scene down " + std::to_string(button));
        };
        scene->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int, int) {
            log.push_back("scene up " + std::to_string(button));
        };
        scene->OnClick = [&](TObject*) { log.push_back("scene click"); };
        form->Show();
        QCoreApplication::processEvents();
    }

    TImage* MakeObject(const std::string& name, int left, int top) {
        auto* object = new TImage(form);
        object->SetParent(form);
        object->SetBounds(left, top, 20, 10);
        object->SetCursor(crCross);
        object->OnMouseDown = [this, name](TObject*, TMouseButton button, TShiftState, int x, int y) {
            log.push_back(name + " down " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        object->OnMouseUp = [this, name](TObject*, TMouseButton button, TShiftState, int x, int y) {
            log.push_back(name + " up " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        return object;
    }

    // A press or release at a point of the scene, with the buttons held after it. Qt gives
    // every event to the widget of the first press; here that is the scene's.
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) const {
        QWidget* to = scene->Widget();
        QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &event);
        if (type == QEvent::MouseButtonPress && button == Qt::RightButton) {
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, to->mapToGlobal(at));
            QCoreApplication::sendEvent(to, &request);
            menu->QtMenu()->hide();
        }
    }
    void MoveTo(QPoint at) const {
        QWidget* to = scene->Widget();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(to->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(to, &move);
    }
    Qt::CursorShape SceneCursor() const { return scene->Widget()->cursor().shape(); }

    static constexpr QPoint OnA{45, 33};
    static constexpr QPoint OnB{125, 33};
    static constexpr QPoint Beside{100, 90};
    TBitmap picture;
    TImage* scene = nullptr;
    TImage* a = nullptr;
    TImage* b = nullptr;
    TPopupMenu* menu = nullptr;
    std::vector<std::string> log;
};

// Left held on A (a magnifier opens on its press and closes on its release), another button
// pressed and released over B, left released there: all of it is A's, and B's pop-up menu
// stays shut.
TEST_F(WindowlessMouseTest, TheObjectOfTheFirstPressKeepsTheMouseUntilItsLastButtonIsUp) {
    struct Case {
        const char* name;
        Qt::MouseButton second;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"middle", Qt::MiddleButton, {"A down 0 5,3", "A down 2 85,3", "A up 2 85,3", "A up 0 85,3"}},
        {"right", Qt::RightButton, {"A down 0 5,3", "A down 1 85,3", "A up 1 85,3", "A up 0 85,3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, OnA);
        Send(QEvent::MouseButtonPress, c.second, Qt::LeftButton | c.second, OnB);
        Send(QEvent::MouseButtonRelease, c.second, Qt::LeftButton, OnB);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, OnB);
        EXPECT_EQ(log, c.expected);
    }
    // Once every button is up, B is B's again.
    log.clear();
    Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, OnB);
    Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, OnB);
    EXPECT_EQ(log, (std::vector<std::string>{"B down 1 5,3", "B menu", "B up 1 5,3"}));
}

// A press whose release another window took (a box the press opened), then a click on the
// empty scene: the click is the scene's, and A gets no stray release.
TEST_F(WindowlessMouseTest, APressThatFindsNoObjectEndsTheHoldOfTheLastOne) {
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, OnA);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Beside);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Beside);
    EXPECT_EQ(log, (std::vector<std::string>{"A down 0 5,3", "scene down 0", "scene up 0", "scene click"}));
}

// A freed while it holds the mouse: the rest of the gesture reaches nobody, B included.
TEST_F(WindowlessMouseTest, AHolderFreedMeanwhileGetsNothingAndNeitherDoesAnyoneElse) {
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, OnA);
    a->Free();
    Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, OnB);
    Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, OnB);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, OnB);
    EXPECT_EQ(log, (std::vector<std::string>{"A down 0 5,3"}));
    log.clear();
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, OnB);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, OnB);
    EXPECT_EQ(log, (std::vector<std::string>{"B down 0 5,3", "B up 0 5,3"}));
}

// The cursor follows an object that arrives under a mouse at rest or leaves it, moved,
// hidden or freed, once the event loop runs (before the next tick).
TEST_F(WindowlessMouseTest, TheCursorFollowsAnObjectThatMovesUnderAStillPointer) {
    MoveTo(Beside);
    EXPECT_EQ(SceneCursor(), Qt::ArrowCursor);
    const auto settled = [&] {
        QCoreApplication::processEvents();
        return SceneCursor();
    };
    a->SetBounds(95, 85, 20, 10);
    EXPECT_EQ(settled(), Qt::CrossCursor);
    a->SetLeft(200);
    EXPECT_EQ(settled(), Qt::ArrowCursor);
    b->SetBounds(90, 80, 20, 20);
    EXPECT_EQ(settled(), Qt::CrossCursor);
    b->Hide();
    EXPECT_EQ(settled(), Qt::ArrowCursor);
    b->Show();
    EXPECT_EQ(settled(), Qt::CrossCursor);
    b->Free();
    EXPECT_EQ(settled(), Qt::ArrowCursor);
    // Moves elsewhere leave the cursor alone.
    a->SetTop(150);
    EXPECT_EQ(settled(), Qt::ArrowCursor);
}

TEST_F(InputTest, AReleaseThatFreesTheControlEndsQuietly) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { image->Free(); };
    int clicks = 0;
    image->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    QWidget* widget = image->Widget();
    Mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(1, 1));
    Mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(1, 1));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form->ComponentCount(), 0);
}

// A menu without items (every scene object has one until its tag fills it) runs OnPopup
// and shows nothing, so the next click is not spent closing an empty menu.
TEST_F(InputTest, AContextMenuOnAControlRunsOnPopupForItsPopupMenu) {
    auto* image = new TImage(form);
    image->SetParent(form);
    auto* menu = new TPopupMenu(form);
    image->SetPopupMenu(menu);
    TObject* popupSender = nullptr;
    menu->OnPopup = [&](TObject* sender) { popupSender = sender; };
    form->Show();
    const auto request = [&] {
        popupSender = nullptr;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), image->Widget()->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(image->Widget(), &event);
    };
    request();
    EXPECT_EQ(popupSender, menu);
    EXPECT_FALSE(menu->QtMenu()->isVisible());
    auto* item = new TMenuItem(form);
    item->SetCaption("&Valve");
    menu->Items()->Add(item);
    request();
    EXPECT_EQ(popupSender, menu);
    EXPECT_EQ(menu->PopupComponent(), image);
    EXPECT_TRUE(menu->QtMenu()->isVisible());
    menu->QtMenu()->hide();
}

TEST_F(InputTest, MenuItemsKeepTheirCaptionsAndClickWhateverEnabledSays) {
    auto* menu = new TPopupMenu(form);
    menu->SetAutoHotkeys(maManual);
    int clicks = 0;
    for (const char* caption : {"Open valve", "-", "A&B"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->SetEnabled(false);
        item->OnClick = [&](TObject*) { ++clicks; };
        menu->Items()->Add(item);
    }
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Open valve");
    EXPECT_TRUE(menu->Items()->Items(1)->IsLine());
    // Drawn as a bare line: a separator with a text would show it as a heading.
    EXPECT_TRUE(menu->Items()->Items(1)->Action()->isSeparator());
    EXPECT_TRUE(menu->Items()->Items(1)->Action()->text().isEmpty());
    EXPECT_EQ(menu->Items()->Items(2)->Caption(), "A&B");
    EXPECT_EQ(menu->Items()->Items(2)->MenuIndex(), 2);
    menu->Items()->Items(2)->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    form->SetKeyPreview(true);
    std::string order;
    form->OnKeyPress = [&](TObject*, char& key) {
        order += 'F';
        if (key == 'x') key = 0;
    };
    edit->OnKeyPress = [&](TObject*, char&) { order += 'E'; };
    form->Show();
    Key(edit->Widget(), Qt::Key_A, "a");
    Key(edit->Widget(), Qt::Key_X, "x");
    EXPECT_EQ(order, "FEF");
    EXPECT_EQ(edit->Text(), "a");
}

// Qt passes a key that a widget does not take up to each parent in turn; the form still
// previews it once, and Enter on a focused button clicks it once.
TEST_F(InputTest, AKeyIsPreviewedOnceWhateverControlHasIt) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* button = new TButton(panel);
    button->SetParent(panel);
    auto* list = new TListView(panel);
    list->SetParent(panel);
    form->SetKeyPreview(true);
    std::string previewed;
    int clicks = 0;
    form->OnKeyPress = [&](TObject*, char& key) { previewed += key; };
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    const struct {
        TWinControl* target;
        int key;
        const char* text;
        const char* previewed;
        int clicks;
    } cases[] = {
        {button, Qt::Key_1, "1", "1", 0},        {button, Qt::Key_Escape, "\x1b", "\x1b", 0},
        {button, Qt::Key_Return, "\r", "\r", 1}, {list, Qt::Key_6, "6", "6", 0},
        {panel, Qt::Key_2, "2", "2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        previewed.clear();
        clicks = 0;
        Key(c.target->Widget(), c.key, c.text);
        EXPECT_EQ(previewed, c.previewed);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(InputTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    std::string pressed;
    ok->OnClick = [&](TObject*) { pressed += "ok "; };
    cancel->OnClick = [&](TObject*) { pressed += "cancel "; };
    form->Show();
    Key(edit->Widget(), Qt::Key_Return, "\r");
    Key(edit->Widget(), Qt::Key_Escape, "\x1b");
    EXPECT_EQ(pressed, "ok cancel ");
}

TEST_F(InputTest, AnUpperCaseEditStoresWhatIsTypedInUpperCase) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetCharCase(ecUpperCase);
    edit->SetMaxLength(5);
    edit->SetText("smith\xE9xyz");
    EXPECT_EQ(edit->Text(), "SMITH");
    edit->SetMaxLength(0);
    edit->SetText("caf\xE9");
    EXPECT_EQ(edit->Text(), "CAF\xC9");
}

TEST_F(InputTest, AFormCanBeGrabbedToPng) {
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetCaption("OK");
    form->Show();
    std::string path = ::testing::TempDir() + "ui_input_grab.png";
    EXPECT_TRUE(GrabToPng(form, path));
    QImage picture(QString::fromStdString(path));
    EXPECT_EQ(picture.width(), 300);
    EXPECT_EQ(picture.height(), 200);
    EXPECT_FALSE(GrabToPng(form, "/nonexistent-folder/x.png"));
}

}  // namespace
}  // namespace ui
