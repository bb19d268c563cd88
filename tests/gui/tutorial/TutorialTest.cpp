/*
 * Drives the real application window through its three-step tutorial and checks what is shown,
 * where clicks land and what newuser.txt holds afterwards. TutorialUnderTest prepares a state
 * folder, captures the output and starts the application; a test then waits for layerOnScreen()
 * and clicks its way on. The current directory, the overlay singleton and the pending state file
 * work are shared by the whole process, so each fixture has to be torn down in order before the
 * next test starts. Showing, saving and completing happen from the event loop or in pending work,
 * which is why results are polled with QTRY_ macros.
 */
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "AppUnderTest.h"
#include "CapturedStdout.h"
#include "ScopedWorkingDirectory.h"
#include "SmallFileSystem.h"
#include "StateFolder.h"
#include "app/DraggableAppBar.h"
#include "app/HomePage.h"
#include "app/HotkeyTestField.h"
#include "common/NoticeHost.h"
#include "common/StateFileTasks.h"
#include "hotkey/HotkeyRecorderField.h"
#include "listener_control/RunHotkeyListenerButton.h"
#include "tutorial/TutorialOverlay.h"
#include "tutorial/TutorialStepCard.h"
#include "tutorial/TutorialStepLayer.h"

using zelvar::gui::TutorialOverlay;
using zelvar::gui::TutorialStepLayer;
using zelvar::gui::testing::AppUnderTest;
using zelvar::testing::CapturedStdout;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::SmallFileSystem;
using zelvar::testing::StateFolder;

namespace {

// Null means that no step is showing, which the tests take as the tutorial being over. Ask again
// after each click, since a click that advances replaces the layer.
TutorialStepLayer* layerOnScreen() {
    return TutorialOverlay::instance().currentLayer();
}

// A click where the user's pointer is: on whatever lies topmost there.
void clickAt(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // childAt() gives the deepest visible child, so a step layer lying over the page gets the
    // click instead of the button beneath it. It is null where only the bare window lies.
    QWidget* target = window->childAt(at);
    if (target == nullptr) {
        target = window;
    }
    // mouseClick() expects the position in the target's own coordinates, not the window's.
    QTest::mouseClick(target, button, {}, target->mapFrom(window, at));
}

// `colour` dimmed by black at alpha 0x99, channel by channel.
int dimmed(int channel) {
    // 255 - 0x99 is 102, so a channel of 255 becomes 102 and one of 200 becomes 80. The division
    // drops any fraction.
    return channel * (255 - 0x99) / 255;
}

// One unit of difference per channel is accepted, because the painter's blending may round
// differently from the integer division in dimmed().
bool isDimmedFrom(QRgb seen, QRgb original) {
    return std::abs(qRed(seen) - dimmed(qRed(original))) <= 1 &&
           std::abs(qGreen(seen) - dimmed(qGreen(original))) <= 1 &&
           std::abs(qBlue(seen) - dimmed(qBlue(original))) <= 1;
}

// The page in a state folder whose new-user file holds `newUser` (or is missing).
struct TutorialUnderTest {
    // The order of the members matters: `inside` is built from folder.root(), and the output is
    // captured before the application starts. Destruction runs the other way, so the old working
    // directory is back before the folder object goes.
    StateFolder folder;
    ScopedWorkingDirectory inside{folder.root()};
    CapturedStdout output;
    std::unique_ptr<AppUnderTest> subject;

    // std::nullopt leaves the file missing, while an empty string writes an empty file; the
    // application treats the two differently. The file is written before the application is built,
    // so it is there for the first read.
    explicit TutorialUnderTest(std::optional<std::string> newUser) {
        if (newUser) {
            folder.write("newuser.txt", *newUser);
        }
        subject = std::make_unique<AppUnderTest>();
    }
    ~TutorialUnderTest() {
        // The application goes first, so that it starts no more work, and then the pending file
        // tasks are waited for. Members are destroyed only after this body, so those tasks still
        // find the folder and the working directory in place.
        subject.reset();
        zelvar::gui::StateFileTasks::waitForPendingWork();
        // Standard output is still captured here, so the text of a failed test goes to standard
        // error.
        if (QTest::currentTestFailed()) {
            std::cerr << "--- printed:\n" << output.text() << "---\n";
        }
    }
    QWidget* window() const { return subject->window.get(); }
    // A failing QVERIFY marks the test as failed but, by default, returns only from this helper;
    // the calling test carries on with its next line.
    void clickThrough(int clicks) const {
        for (int i = 0; i < clicks; ++i) {
            QVERIFY(layerOnScreen());
            clickAt(window(), QPoint(200, 150));
        }
    }
};

}  // namespace

class TutorialTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs theNewUserFileDecides() once for each row. The three spellings of "true" and a
    // missing file start the tutorial, while "true\n" does not, so the content is compared without
    // trimming the line break.
    void theNewUserFileDecides_data() {
        QTest::addColumn<std::optional<std::string>>("file");
        QTest::addColumn<bool>("tutorialShown");
        QTest::newRow("TRUE") << std::optional<std::string>("TRUE") << true;
        QTest::newRow("True") << std::optional<std::string>("True") << true;
        QTest::newRow("true") << std::optional<std::string>("true") << true;
        QTest::newRow("missing file") << std::optional<std::string>() << true;
        QTest::newRow("true and a line break") << std::optional<std::string>("true\n") << false;
        QTest::newRow("false") << std::optional<std::string>("false") << false;
        QTest::newRow("another word") << std::optional<std::string>("yes") << false;
        QTest::newRow("empty") << std::optional<std::string>("") << false;
    }

    void theNewUserFileDecides() {
        QFETCH(std::optional<std::string>, file);
        QFETCH(bool, tutorialShown);
        TutorialUnderTest subject(file);
        if (tutorialShown) {
            QTRY_VERIFY(layerOnScreen());
            QVERIFY(!subject.output.contains("User is not new."));
            // One click per step: after the third there is no layer left. The file is written
            // later, hence the polling for "false".
            subject.clickThrough(3);
            QVERIFY(!layerOnScreen());
            QTRY_COMPARE(subject.folder.read("newuser.txt"), std::optional<std::string>("false"));
        } else {
            // The printed line shows that the decision has been made; the 50 ms after it give a
            // wrongly started tutorial time to appear.
            QTRY_VERIFY(subject.output.contains("User is not new.\n"));
            QTest::qWait(50);
            QVERIFY(!layerOnScreen());
            QCOMPARE(subject.folder.read("newuser.txt"), file);
        }
    }

    // The tutorial's end cannot be recorded: a notice says why (it will show again next time).
    void aStateFolderThatCannotBeWrittenSaysSoAtTheTourEnd_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("read-only") << "read-only"
                                   << "Read-only file system";
        QTest::newRow("full") << "full"
                              << "No space left on device";
    }

    void aStateFolderThatCannotBeWrittenSaysSoAtTheTourEnd() {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        StateFolder state;
        ScopedWorkingDirectory inside{state.root()};
        std::unique_ptr<SmallFileSystem> disk;
        if (folder == "missing") {
            // Without the folder there is no new-user file either, which counts as a new user, so
            // the tutorial still appears.
            std::filesystem::remove_all(state.root() / "assets");
        } else {
            disk = std::make_unique<SmallFileSystem>(state.root() / "assets");
            if (!disk->mountFailure().empty()) {
                // QSKIP leaves out only the current row, so the "missing" row, which needs no
                // mount, runs even where mounting fails.
                QSKIP(disk->mountFailure().c_str());
            }
            // The file has to be written after the mount, which would hide an earlier one, and
            // before the disk is filled or made read-only, after which the write would fail.
            state.write("newuser.txt", "true");
            folder == "full" ? disk->fill() : disk->makeReadOnly();
        }
        CapturedStdout output;
        auto subject = std::make_unique<AppUnderTest>();
        QStringList notices;
        // Connected before the tour is clicked through, so the notice at its end cannot be missed.
        QObject::connect(&subject->notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [&](const QString& message) { notices << message; });
        QTRY_VERIFY(layerOnScreen());
        for (int i = 0; i < 3; ++i) {
            clickAt(subject->window.get(), QPoint(200, 150));
        }
        QTRY_COMPARE(notices.size(), 1);
        QVERIFY2(notices.first().startsWith(zelvar::gui::HomePage::kTutorialNotSavedNotice),
                 qPrintable(notices.first()));
        QVERIFY2(notices.first().contains(reason), qPrintable(notices.first()));
        QVERIFY(output.contains("Error writing to file: "));
        // `notices` is declared after `subject` and would be destroyed before it, so the
        // application is ended here first. The pending tasks then finish while the disk and the
        // folder still exist.
        subject.reset();
        zelvar::gui::StateFileTasks::waitForPendingWork();
    }

    void closingDuringTheTourWritesNothing() {
        {
            TutorialUnderTest subject(std::string("TRUE"));
            QTRY_VERIFY(layerOnScreen());
            // Two clicks leave the third step open when the application is destroyed. The file
            // must keep its upper-case "TRUE", which a recorded end would have turned into
            // "false".
            subject.clickThrough(2);
            subject.subject.reset();
            zelvar::gui::StateFileTasks::waitForPendingWork();
            QTest::qWait(50);
            QCOMPARE(subject.folder.read("newuser.txt"), std::optional<std::string>("TRUE"));
        }
        // Checked outside the block, once the fixture is gone: the overlay singleton must not keep
        // a layer of the destroyed window.
        QVERIFY(!layerOnScreen());
    }

    void stepsDimAllButTheirTarget() {
        TutorialUnderTest subject(std::nullopt);
        QTRY_VERIFY(layerOnScreen());
        subject.subject->notices().setAnimationDuration(std::chrono::milliseconds(1));
        // The reference picture is taken with the layer hidden. Hiding must not end the step,
        // because the same layer is fetched again through layerOnScreen() and shown.
        const QImage before = [&] {
            layerOnScreen()->hide();
            QImage picture = subject.subject->picture();
            layerOnScreen()->show();
            return picture;
        }();

        struct Expected {
            QWidget* target;
            bool roundCorners;
        };
        // Listed in the order in which the tutorial visits them, since the loop clicks once per
        // entry. Only the button's cut-out has round corners.
        const std::vector<Expected> steps{
            {subject.window()->findChild<zelvar::gui::HotkeyRecorderField*>(), false},
            {subject.window()->findChild<zelvar::gui::RunHotkeyListenerButton*>(), true},
            {subject.subject->page().testField(), false}};
        for (const Expected& step : steps) {
            QVERIFY(layerOnScreen());
            const QRect target = subject.subject->placeOf(step.target);
            QCOMPARE(layerOnScreen()->cutOut(), QRectF(target));
            const QImage picture = subject.subject->picture();
            // Outside the cut-out and the card: dimmed. The card is near the top.
            for (const QPoint at : {QPoint(2, 198), QPoint(200, 140), QPoint(395, 100)}) {
                // The targets differ from step to step, so a sample point that falls inside the
                // current cut-out is passed over.
                if (!target.contains(at)) {
                    QVERIFY2(isDimmedFrom(picture.pixel(at), before.pixel(at)),
                             qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
                }
            }
            // Inside: untouched.
            QCOMPARE(picture.pixel(target.center()), before.pixel(target.center()));
            // One pixel in from the corner lies outside the curve of a rounded cut-out, so it is
            // dimmed there and untouched in a square one. bottomRight() of a QRect is already its
            // last pixel inside and needs no offset.
            const QPoint corner = target.topLeft() + QPoint(1, 1);
            if (step.roundCorners) {
                QVERIFY(isDimmedFrom(picture.pixel(corner), before.pixel(corner)));
            } else {
                QCOMPARE(picture.pixel(corner), before.pixel(corner));
                QCOMPARE(picture.pixel(target.bottomRight()), before.pixel(target.bottomRight()));
            }
            clickAt(subject.window(), QPoint(200, 150));
        }
        QVERIFY(!layerOnScreen());
    }

    void theCardSitsInTheBandAtTheTop() {
        TutorialUnderTest subject(std::nullopt);
        QTRY_VERIFY(layerOnScreen());
        const auto* card = layerOnScreen()->card();
        QCOMPARE(card->text(), QStringLiteral("Click this field to set a new hotkey."));
        // In a 400 by 200 window the text box spans 20 to 300, and the button starts 16 pixels
        // further on, at 316. The taller of the two starts at 10, and both are centred on the same
        // row.
        const auto places = card->placesFor(QSize(400, 200));
        QCOMPARE(places.textBox.left(), 20);
        QCOMPARE(places.textBox.width(), 280);
        QCOMPARE(places.nextButton.left(), 316);
        QCOMPARE(std::min(places.textBox.top(), places.nextButton.top()), 10);
        QCOMPARE(places.textBox.center().y(), places.nextButton.center().y());
        const QImage picture = subject.subject->picture();
        // Samples the button three pixels in from its left edge at half height, to meet its fill
        // colour rather than its label.
        QCOMPARE(picture.pixel(places.nextButton.center() +
                               QPoint(-places.nextButton.width() / 2 + 3, 0)),
                 QRgb(0xFF2196F3));
    }

    void clicksAdvanceAndReachNothingBeneath() {
        TutorialUnderTest subject(std::nullopt);
        QTRY_VERIFY(layerOnScreen());
        auto* field = subject.window()->findChild<zelvar::gui::HotkeyRecorderField*>();
        auto* button = subject.window()->findChild<zelvar::gui::RunHotkeyListenerButton*>();
        bool completedAfterTheLastLayer = false;
        int completions = 0;
        // Restart the tutorial with a completion action that looks at the window.
        const auto& steps = subject.subject->page().tutorialSteps();
        QCOMPARE(steps.size(), 3u);
        zelvar::gui::showTutorial(&subject.subject->page(), steps, [&] {
            ++completions;
            // Looks for layer objects as well as the current one, because a layer that was merely
            // hidden would still be found among the window's children.
            completedAfterTheLastLayer =
                !layerOnScreen() && subject.window()->findChildren<TutorialStepLayer*>().isEmpty();
        });
        // Forgets the calls made while the window was set up, so that the check at the end sees
        // only what the clicks caused.
        subject.subject->windowControl.calls.clear();

        // Each of the three clicks lands on a live control, the first two in the cut-out of their
        // own step. The layer must take the click and advance without the control reacting.
        clickAt(subject.window(), subject.subject->placeOf(field).center());  // in its cut-out
        QVERIFY(!field->isRecording());
        clickAt(subject.window(), subject.subject->placeOf(button).center());
        QVERIFY(!button->isRunning());
        const auto* close =
            subject.subject->page().appBar()->findChild<QToolButton*>("closeButton");
        clickAt(subject.window(), subject.subject->placeOf(close).center());
        QVERIFY(!layerOnScreen());
        // Completion must not run inside the click itself: the count is still 0 here and becomes 1
        // once the event loop has turned. The later wait would reveal a second call.
        QCOMPARE(completions, 0);
        QTRY_COMPARE(completions, 1);
        QVERIFY(completedAfterTheLastLayer);
        QVERIFY(subject.subject->windowControl.calls.isEmpty());
        QTest::qWait(50);
        QCOMPARE(completions, 1);
    }

    // The last layer is deleted from the event loop; a window closed before then takes it along,
    // after the page the completion belongs to.
    void aWindowClosedRightAfterTheLastClickCompletesNothing() {
        TutorialUnderTest subject(std::nullopt);
        QTRY_VERIFY(layerOnScreen());
        int completions = 0;
        zelvar::gui::showTutorial(&subject.subject->page(), subject.subject->page().tutorialSteps(),
                                  [&] { ++completions; });
        subject.clickThrough(3);
        QVERIFY(!layerOnScreen());
        // The window is destroyed before the event loop runs again; a wait in between would let
        // the completion happen. The count is checked at once for a call during destruction, and
        // again after 50 ms for a late one.
        subject.subject.reset();
        QCOMPARE(completions, 0);
        QTest::qWait(50);
        QCOMPARE(completions, 0);
    }

    void onlyAPrimaryClickAdvances() {
        TutorialUnderTest subject(std::nullopt);
        QTRY_VERIFY(layerOnScreen());
        TutorialStepLayer* first = layerOnScreen();
        clickAt(subject.window(), QPoint(200, 150), Qt::RightButton);
        // The same pointer as before means that the step has not changed.
        QCOMPARE(layerOnScreen(), first);
        // A drag is no click.
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(100, 150));
        QTest::mouseMove(first, QPoint(160, 150));
        // This event states that the left button is held, so the layer sees a real drag of 60
        // pixels, from x 100 to x 160.
        QMouseEvent move(QEvent::MouseMove, QPointF(160, 150),
                         first->mapToGlobal(QPointF(160, 150)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(first, &move);
        QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(160, 150));
        QCOMPARE(layerOnScreen(), first);
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(layerOnScreen(), first);
        // The plain click at the end shows that the layer still reacts after the input it ignored.
        clickAt(subject.window(), QPoint(200, 150));
        QVERIFY(layerOnScreen() != first);
    }

    void theInfoButtonRepeatsTheTourAndWritesNothing() {
        TutorialUnderTest subject(std::string("false"));
        // Waits until the automatic decision is over, so the layer seen below can only come from
        // the info button.
        QTRY_VERIFY(subject.output.contains("User is not new.\n"));
        auto* info = subject.subject->page().appBar()->findChild<QToolButton*>("infoButton");
        QTest::mouseClick(info, Qt::LeftButton);
        QVERIFY(layerOnScreen());
        subject.clickThrough(3);
        QTRY_VERIFY(subject.output.contains("Tutorial is complete!\n"));
        QTest::qWait(50);
        const std::string printed = subject.output.text();
        // The first and the last occurrence coincide, so the line was printed exactly once; the
        // wait above has already shown that it is there.
        QCOMPARE(printed.find("Tutorial is complete!"), printed.rfind("Tutorial is complete!"));
        QCOMPARE(subject.folder.read("newuser.txt"), std::optional<std::string>("false"));
    }

    // The automatic tutorial measures the page only once it has its final size in a shown window.
    void theTourWaitsForTheFinalLayout() {
        StateFolder folder;
        ScopedWorkingDirectory inside(folder.root());
        // Declared before the window, so it outlives the application, which is a child of that
        // window and refers to it.
        zelvar::gui::testing::FakeWindowControl windowControl;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* app = new zelvar::gui::ZelvarHotkeyApp(windowControl, &window);
        layout->addWidget(app);
        // Not the final size: the tutorial must hold back for the 100 ms below and appear only
        // after setFixedSize(400, 200).
        window.resize(300, 120);
        window.show();
        QTest::qWait(100);
        QVERIFY(!layerOnScreen());
        window.setFixedSize(400, 200);
        QTRY_VERIFY(layerOnScreen());
        auto* field = window.findChild<zelvar::gui::HotkeyRecorderField*>();
        QCOMPARE(layerOnScreen()->cutOut(),
                 QRectF(QRect(field->mapTo(&window, QPoint(0, 0)), field->size())));
        QCOMPARE(layerOnScreen()->size(), QSize(400, 200));
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TutorialTest)
#include "TutorialTest.moc"
