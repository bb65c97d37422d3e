// Forms: modal results, clicks, modal loops, closing (by the program and from the frame) and
// deferred freeing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <future>

#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/modal.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

using FormsTest = test::ApplicationTest;

struct DialogFixture {
    TForm* form = new TForm(nullptr);
    TButton* ok = new TButton(form);
    DialogFixture() {
        ok->SetParent(form);
        ok->SetCaption("OK");
        ok->SetModalResult(mrOk);
    }
    ~DialogFixture() { form->Free(); }
};

TEST_F(FormsTest, ButtonModalResultReachesFormBeforeOnClickAndHandlerMayKeepFormOpen) {
    DialogFixture d;
    std::vector<TModalResult> seenInOnClick;
    d.ok->OnClick = [&](TObject*) {
        seenInOnClick.push_back(d.form->ModalResult());
        if (seenInOnClick.size() == 1) d.form->SetModalResult(mrNone);
    };
    test::ModalHookScope hook([&](TForm& shown) {
        ASSERT_EQ(&shown, d.form);
        test::FindButton(shown, "OK")->Click();
        EXPECT_TRUE(shown.Modal());
        EXPECT_EQ(shown.ModalResult(), mrNone);
        test::FindButton(shown, "OK")->Click();
    });
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    EXPECT_EQ(seenInOnClick, (std::vector<TModalResult>{mrOk, mrOk}));
    EXPECT_FALSE(d.form->Visible());
    EXPECT_FALSE(d.form->Modal());
}

TEST_F(FormsTest, RealModalLoopEndsOnlyAfterTheClickHandlerHasReturned) {
    DialogFixture d;
    int clicks = 0;
    d.ok->OnClick = [&](TObject*) {
        if (++clicks == 1) {
            d.form->SetModalResult(mrNone);
            QTimer::singleShot(0, [&] { d.ok->Click(); });
        }
    };
    QTimer::singleShot(0, [&] { d.ok->Click(); });
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
}

// The OK handler shows a box of its own before it takes the result back: the dialog must not
// end inside the box's loop. Once the box is gone a result that stays ends the dialog.
TEST_F(FormsTest, RealModalLoopWaitsForABoxTheClickHandlerOpens) {
    DialogFixture d;
    DialogFixture box;
    int clicks = 0;
    std::vector<bool> dialogOpenInBox;
    box.ok->OnClick = [&](TObject*) { dialogOpenInBox.push_back(d.form->Modal() && d.form->Visible()); };
    d.ok->OnClick = [&](TObject*) {
        ++clicks;
        QTimer::singleShot(0, [&] { QTimer::singleShot(0, [&] { box.ok->Click(); }); });
        box.form->ShowModal();
        if (clicks == 1) {
            d.form->SetModalResult(mrNone);
            QTimer::singleShot(0, [&] { d.ok->Click(); });
        }
    };
    QTimer::singleShot(0, [&] { d.ok->Click(); });
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dialogOpenInBox, (std::vector<bool>{true, true}));
}

TEST_F(FormsTest, ClickFiresWhateverEnabledAndVisibleSay) {
    struct Case {
        bool enabled;
        bool visible;
    };
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        DialogFixture d;
        d.ok->SetEnabled(c.enabled);
        d.ok->SetVisible(c.visible);
        int fired = 0;
        d.ok->OnClick = [&](TObject* sender) {
            EXPECT_EQ(sender, d.ok);
            ++fired;
        };
        d.ok->Click();
        EXPECT_EQ(fired, 1) << "enabled " << c.enabled << " visible " << c.visible;
        EXPECT_EQ(d.form->ModalResult(), mrOk);
    }
}

TEST_F(FormsTest, SecondShowModalOfAModalFormReturnsCancelAtOnce) {
    DialogFixture d;
    int hookCalls = 0;
    TModalResult inner = mrNone;
    test::ModalHookScope hook([&](TForm& shown) {
        ++hookCalls;
        inner = shown.ShowModal();
        EXPECT_TRUE(shown.Modal());
        shown.SetModalResult(mrYes);
    });
    EXPECT_EQ(d.form->ShowModal(), mrYes);
    EXPECT_EQ(inner, mrCancel);
    EXPECT_EQ(hookCalls, 1);
}

TEST_F(FormsTest, ModalFormHonoursCloseQueryAndCloseAction) {
    DialogFixture d;
    int queries = 0;
    d.form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    int closes = 0;
    d.form->OnClose = [&](TObject*, TCloseAction& action) {
        if (++closes == 1) action = caNone;
    };
    int rounds = 0;
    test::ModalHookScope hook([&](TForm& shown) {
        ++rounds;
        shown.SetModalResult(mrOk);
    });
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    // Refused by the query, then by the close action, then closed.
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(closes, 2);
}

TEST_F(FormsTest, HookThatAnswersNothingCancels) {
    DialogFixture d;
    test::ModalHookScope hook([](TForm&) {});
    EXPECT_EQ(d.form->ShowModal(), mrCancel);
}

TEST_F(FormsTest, CloseWithCaFreeFreesTheFormOnlyAfterTheEventReturned) {
    auto* form = new TForm(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    button->OnClick = [&](TObject*) {
        form->Close();
        EXPECT_FALSE(destroyed);
        button->SetCaption("still here");
    };
    form->Show();
    button->Click();
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(form->Visible());
    Application->ProcessMessages();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormsTest, CaFreeOnAModalFormFreesItAfterShowModalReturns) {
    auto* form = new TForm(nullptr);
    std::weak_ptr<void> alive = form->AliveToken();
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    test::ModalHookScope hook([](TForm& shown) { shown.Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(alive.expired());
    Application->ProcessMessages();
    EXPECT_TRUE(alive.expired());
}

// Outside an event loop's exec (a test that pumps with ProcessMessages), freed forms must not pile up:
// each left three widgets behind, and every further one slowed the next.
TEST_F(FormsTest, FormsFreedWhileOnlyProcessMessagesPumpsLeaveNoWidgetsBehind) {
    Application->ProcessMessages();
    const qsizetype before = QApplication::allWidgets().size();
    for (int i = 0; i < 500; ++i) {
        DialogFixture d;
        d.form->Show();
        Application->ProcessMessages();
    }
    Application->ProcessMessages();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

// A handler that frees its own form and pumps messages is still inside the widget's event:
// the widget goes only once that event is over.
TEST_F(FormsTest, AWidgetFreedInsideItsOwnEventOutlivesAPumpThere) {
    struct Probe {
        DialogFixture* dialog = new DialogFixture;
        QPointer<QWidget> widget = dialog->ok->Widget();
        bool keptInside = false;
    } probe;
    probe.dialog->form->Show();
    probe.dialog->ok->OnMouseDown = [&probe](TObject*, TMouseButton, TShiftState, int, int) {
        // Taken before the handler goes with its control.
        Probe& p = probe;
        delete p.dialog;
        Application->ProcessMessages();
        p.keptInside = !p.widget.isNull();
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(probe.widget, &press);
    EXPECT_TRUE(probe.keptInside);
    Application->ProcessMessages();
    EXPECT_TRUE(probe.widget.isNull());
}

// Another thread in the middle of an event of its own holds no handler on this thread's
// stack: what this thread freed still goes at its pump.
TEST_F(FormsTest, AnotherThreadInsideAnEventHoldsBackNoFreeingHere) {
    QThread worker;
    worker.start();
    auto* receiver = new QObject;
    receiver->moveToThread(&worker);
    std::promise<void> entered, release;
    QMetaObject::invokeMethod(receiver, [&] {
        entered.set_value();
        release.get_future().wait();
    });
    entered.get_future().wait();
    auto* dialog = new DialogFixture;
    dialog->form->Show();
    const QPointer<QWidget> widget = dialog->form->Widget();
    delete dialog;
    Application->ProcessMessages();
    const bool gone = widget.isNull();
    release.set_value();
    worker.quit();
    worker.wait();
    delete receiver;
    EXPECT_TRUE(gone);
}

TEST_F(FormsTest, CloseQueryRefusalKeepsAModelessFormShown) {
    DialogFixture d;
    bool allow = false;
    d.form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    d.form->Show();
    d.form->Close();
    EXPECT_TRUE(d.form->Visible());
    allow = true;
    d.form->Close();
    EXPECT_FALSE(d.form->Visible());
}

TEST_F(FormsTest, ShowRunsOnShowAndCentresOnTheScreen) {
    DialogFixture d;
    d.form->SetPosition(poScreenCenter);
    d.form->SetClientWidth(200);
    d.form->SetClientHeight(100);
    int shows = 0;
    d.form->OnShow = [&](TObject*) {
        ++shows;
        EXPECT_FALSE(d.form->Visible());
    };
    d.form->Show();
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(d.form->Showing());
    EXPECT_TRUE(d.ok->Showing());
    EXPECT_GT(d.form->Left(), 0);
    EXPECT_GT(d.form->Top(), 0);
}

// A list that stays on top must not cover the prompt it opens: the prompt is transient for
// the active form and stays on top itself while modal, and is an ordinary window after.
TEST_F(FormsTest, AModalFormIsOwnedByTheActiveFormAndKeptAboveAStayOnTopOne) {
    TForm* list = new TForm(nullptr);
    list->SetFormStyle(fsStayOnTop);
    list->Show();
    DialogFixture prompt;
    bool checked = false;
    test::ModalHookScope hook([&](TForm& shown) {
        ASSERT_EQ(&shown, prompt.form);
        EXPECT_EQ(shown.ModalOwner(), list);
        EXPECT_TRUE(shown.OnTop());
        EXPECT_TRUE(shown.Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
        ASSERT_NE(shown.Widget()->windowHandle(), nullptr);
        EXPECT_EQ(shown.Widget()->windowHandle()->transientParent(), list->Widget()->windowHandle());
        checked = true;
    });
    prompt.form->ShowModal();
    EXPECT_TRUE(checked);
    EXPECT_EQ(prompt.form->ModalOwner(), nullptr);
    EXPECT_FALSE(prompt.form->OnTop());
    EXPECT_EQ(prompt.form->Widget()->windowHandle()->transientParent(), nullptr);
    list->Free();
}

// A box of the main window while the list stays up: owned by the main window, but transient
// for the list, since a window manager that keeps a transient window in its parent's layer
// would otherwise hold the box under the list.
TEST_F(FormsTest, ABoxOfAnOrdinaryFormIsTransientForTheFormThatStaysOnTop) {
    TForm* list = new TForm(nullptr);
    list->SetFormStyle(fsStayOnTop);
    list->Show();
    TForm* main = new TForm(nullptr);
    main->Show();
    DialogFixture box;
    bool checked = false;
    test::ModalHookScope hook([&](TForm& shown) {
        EXPECT_EQ(shown.ModalOwner(), main);
        EXPECT_TRUE(shown.OnTop());
        ASSERT_NE(shown.Widget()->windowHandle(), nullptr);
        EXPECT_EQ(shown.Widget()->windowHandle()->transientParent(), list->Widget()->windowHandle());
        checked = true;
    });
    box.form->ShowModal();
    EXPECT_TRUE(checked);
    EXPECT_EQ(box.form->Widget()->windowHandle()->transientParent(), nullptr);
    main->Free();
    list->Free();
}

TEST_F(FormsTest, AModalFormOverOrdinaryFormsIsNotKeptOnTop) {
    TForm* main = new TForm(nullptr);
    main->Show();
    DialogFixture box;
    test::ModalHookScope hook([&](TForm& shown) {
        EXPECT_EQ(shown.ModalOwner(), main);
        EXPECT_FALSE(shown.OnTop());
    });
    box.form->ShowModal();
    main->Free();
}

// What the window manager is told about a frame: dialog frames are dialog windows of one size,
// and only sizeable and single frames may offer minimise and maximise.
TEST_F(FormsTest, DialogAndToolFramesAskForNoMinimiseOrMaximise) {
    const TBorderIcons all = biSystemMenu | biMinimize | biMaximize;
    struct Case {
        TFormBorderStyle style;
        TBorderIcons icons;
        Qt::WindowType type;
        bool close;
        bool minMax;
        bool oneSize;
    } cases[] = {
        {bsDialog, all, Qt::Dialog, true, false, true},
        {bsDialog, 0, Qt::Dialog, false, false, true},
        {bsToolWindow, all, Qt::Tool, true, false, true},
        {bsSizeToolWin, all, Qt::Tool, true, false, false},
        {bsSizeable, all, Qt::Window, true, true, false},
        {bsSingle, all, Qt::Window, true, true, true},
        {bsSizeable, biSystemMenu, Qt::Window, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " icons " << c.icons);
        TForm* form = new TForm(nullptr);
        form->SetBorderStyle(c.style);
        form->SetBorderIcons(c.icons);
        form->Show();
        const Qt::WindowFlags flags = form->Widget()->windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, c.type);
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minMax);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.minMax);
        const QWidget* window = form->Widget();
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), c.oneSize);
        if (c.oneSize) {
            EXPECT_EQ(window->maximumSize(), QSize(form->Width(), form->Height()));
        }
        form->Free();
    }
}

// The window manager offers a close on every frame; only a form with a system menu takes it,
// while the program's own Close() closes any form through its close query.
TEST_F(FormsTest, AFrameCloseClosesOnlyAFormWithASystemMenu) {
    const struct {
        TFormBorderStyle style;
        TBorderIcons icons;
        bool closes;
    } cases[] = {
        {bsSizeable, biSystemMenu | biMinimize | biMaximize, true},
        {bsDialog, biSystemMenu, true},
        {bsSizeable, 0, false},
        {bsSingle, biMinimize | biMaximize, false},
        {bsDialog, 0, false},
        {bsNone, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " icons " << c.icons);
        DialogFixture d;
        d.form->SetBorderStyle(c.style);
        d.form->SetBorderIcons(c.icons);
        int queries = 0;
        d.form->OnCloseQuery = [&](TObject*, bool&) { ++queries; };
        d.form->Show();
        test::FrameClose(*d.form);
        EXPECT_EQ(d.form->Visible(), !c.closes);
        EXPECT_EQ(queries, c.closes ? 1 : 0);

        d.form->Show();
        d.form->Close();
        EXPECT_FALSE(d.form->Visible());
        EXPECT_EQ(queries, c.closes ? 2 : 1);

        // A modal form: the frame's close is a Cancel, or nothing.
        TModalResult afterFrameClose = -1;
        test::ModalHookScope hook([&](TForm& shown) {
            test::FrameClose(shown);
            afterFrameClose = shown.ModalResult();
            if (afterFrameClose == mrNone) shown.SetModalResult(mrOk);
        });
        EXPECT_EQ(d.form->ShowModal(), c.closes ? mrCancel : mrOk);
        EXPECT_EQ(afterFrameClose, c.closes ? mrCancel : mrNone);
    }
}

TEST_F(FormsTest, ACallForNoModalFormWaitsUntilTheLastOneHasClosed) {
    std::vector<std::string> order;
    WhenNoModalForm([&] { order.push_back("at once"); });
    DialogFixture outer;
    DialogFixture inner;
    test::ModalHookScope hook([&](TForm& shown) {
        if (&shown == outer.form) {
            WhenNoModalForm([&] { order.push_back("after the boxes"); });
            inner.form->ShowModal();
            order.push_back("inner closed");
        }
        shown.SetModalResult(mrOk);
    });
    outer.form->ShowModal();
    order.push_back("outer closed");
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"at once", "inner closed", "outer closed", "after the boxes"}));
}

// The window manager offers to minimise every frame. A form takes it only when its frame offers
// it, no box it owns waits, and another window of the program stays on screen; otherwise it
// shows itself again at once.
TEST_F(FormsTest, AMinimiseFromTheWindowSystemIsUndoneWhereItWouldStrandTheTrainee) {
    const TBorderIcons withMinimise = biSystemMenu | biMinimize;
    const struct {
        const char* what;
        TFormBorderStyle style;
        TBorderIcons icons;
        bool otherShown;
        bool ownsBox;
        bool staysMinimised;
    } cases[] = {
        {"no minimise among the icons", bsSizeable, biSystemMenu, true, false, false},
        {"no border icons", bsSizeable, 0, true, false, false},
        {"a dialog frame, which offers none", bsDialog, withMinimise, true, false, false},
        {"minimise offered, another window on screen", bsSizeable, withMinimise, true, false, true},
        {"minimise offered, the last window on screen", bsSizeable, withMinimise, false, false, false},
        {"minimise offered, its box open", bsSizeable, withMinimise, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogFixture other;
        if (c.otherShown) other.form->Show();
        DialogFixture d;
        d.form->SetBorderStyle(c.style);
        d.form->SetBorderIcons(c.icons);
        d.form->Show();
        bool minimised = false;
        auto minimise = [&] {
            test::WindowSystemMinimise(*d.form);
            minimised = d.form->Widget()->isMinimized();
        };
        if (c.ownsBox) {
            DialogFixture box;
            test::ModalHookScope hook([&](TForm& shown) {
                ASSERT_EQ(shown.ModalOwner(), d.form);
                minimise();
                shown.SetModalResult(mrOk);
            });
            box.form->ShowModal();
        } else {
            minimise();
        }
        EXPECT_EQ(minimised, c.staysMinimised);
        EXPECT_TRUE(d.form->Visible());
    }
}

// Hiding the last form on screen brings back those the trainee minimised.
TEST_F(FormsTest, HidingTheLastFormOnScreenShowsTheMinimisedOnesAgain) {
    DialogFixture main;
    main.form->SetBorderIcons(biSystemMenu | biMinimize);
    main.form->Show();
    DialogFixture list;
    list.form->Show();
    test::WindowSystemMinimise(*main.form);
    ASSERT_TRUE(main.form->Widget()->isMinimized());
    list.form->Hide();
    EXPECT_FALSE(main.form->Widget()->isMinimized());
    EXPECT_TRUE(main.form->Visible());
}

TEST_F(FormsTest, ConstraintsBoundTheSize) {
    DialogFixture d;
    d.form->SetConstraints({300, 200, 400, 250});
    d.form->SetBounds(0, 0, 1000, 100);
    EXPECT_EQ(d.form->Width(), 400);
    EXPECT_EQ(d.form->Height(), 200);
}

}  // namespace
}  // namespace ui
