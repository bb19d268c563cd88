#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "AppUnderTest.h"
#include "app/DraggableAppBar.h"
#include "app/HotkeyTestField.h"
#include "common/NoticeHost.h"
#include "common/SnackBarNotice.h"
#include "common/StateFileTasks.h"

using namespace std::chrono_literals;
using zelvar::gui::openSimpleSnackBar;
using zelvar::gui::SnackBarNotice;
using zelvar::gui::testing::AppUnderTest;

namespace {

constexpr auto kShowFor = 400ms;
constexpr auto kSlide = 60ms;
// Longer than any test runs: a notice shown for this long that leaves has left for the reason the
// test gives it, however slow the machine.
constexpr auto kUntilTold = std::chrono::hours(1);

// The app with short notice times, and a record of every notice shown and gone.
struct NoticeFixture : AppUnderTest {
    // shown and shownAt grow together in one handler, as do gone and goneAt, so shownAt[i] is the
    // time of shown[i] in milliseconds since the fixture was built.
    QStringList shown;
    QStringList gone;
    QList<qint64> shownAt;
    QList<qint64> goneAt;
    QElapsedTimer clock;
    // A high-water mark, sampled only when a notice is shown or the covered height changes. It
    // staying at 1 shows that no two notices overlapped at those moments.
    int mostVisibleAtOnce = 0;

    // The durations are set before a test can open a notice, and the clock starts before the
    // handlers that read it are connected.
    NoticeFixture() {
        notices().setDisplayDuration(kShowFor);
        notices().setAnimationDuration(kSlide);
        clock.start();
        QObject::connect(&notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [this](const QString& message) {
                             shown << message;
                             shownAt << clock.elapsed();
                             countVisible();
                         });
        QObject::connect(&notices(), &zelvar::gui::NoticeHost::noticeGone,
                         [this](const QString& message) {
                             gone << message;
                             goneAt << clock.elapsed();
                         });
        QObject::connect(&notices(), &zelvar::gui::NoticeHost::coveredHeightChanged,
                         [this](int) { countVisible(); });
    }

    // isVisibleTo asks whether the notice would show if the window did, so a hidden notice that is
    // still a child of the window is not counted.
    void countVisible() {
        int visible = 0;
        for (auto* notice : window->findChildren<SnackBarNotice*>()) {
            visible += notice->isVisibleTo(window.get()) ? 1 : 0;
        }
        mostVisibleAtOnce = std::max(mostVisibleAtOnce, visible);
    }

    void open(const QString& message) { openSimpleSnackBar(&page(), message); }
};

// The pixels of the floating button's green face, wherever it is: all of them while the button
// is wholly in view.
int facePixels(const QImage& picture) {
    // pixel() gives 0xAARRGGBB, and only the exact opaque colour counts: edge pixels blended with
    // the background are left out. Callers therefore compare with a count from a picture taken at
    // rest, not with a fixed number.
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            count += picture.pixel(x, y) == 0xFF4CAF50 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class NoticeHostTest : public QObject {
    Q_OBJECT
private slots:
    void aNoticeStaysItsTimeThenLeavesByItself() {
        NoticeFixture subject;
        subject.open("Hotkey listener stopped.");
        QCOMPARE(subject.shown, QStringList{"Hotkey listener stopped."});
        // The covered height reaches the full notice height only at the end of the slide in, so
        // the place checked below is the resting one.
        QTRY_COMPARE(subject.notices().coveredHeight(), SnackBarNotice::kHeight);
        auto* notice = subject.notices().currentNotice();
        QVERIFY(notice);
        // The notice spans the 400 pixel width and ends at the window's lower edge, y = 200: a
        // height of 48, say, would put its top at 152.
        QCOMPARE(subject.placeOf(notice),
                 QRect(0, 200 - SnackBarNotice::kHeight, 400, SnackBarNotice::kHeight));
        QVERIFY(notice->findChild<QToolButton*>("noticeCloseButton"));
        QTRY_COMPARE(subject.gone, QStringList{"Hotkey listener stopped."});
        // Only a lower limit is checked, because the slide out and a busy machine can add to the
        // time but must not take from it.
        QVERIFY(subject.goneAt[0] - subject.shownAt[0] >= kShowFor.count());
        QCOMPARE(subject.notices().coveredHeight(), 0);
        QVERIFY(!subject.notices().currentNotice());
    }

    void aNewNoticeReplacesTheOneOnScreen() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(kUntilTold);
        subject.open("first");
        QTRY_COMPARE(subject.notices().coveredHeight(), SnackBarNotice::kHeight);
        subject.open("second");
        QCOMPARE(subject.shown, QStringList{"first"});
        QTRY_COMPARE(subject.shown, (QStringList{"first", "second"}));
        QCOMPARE(subject.gone, QStringList{"first"});
        QVERIFY(subject.goneAt[0] <= subject.shownAt[1]);
        QCOMPARE(subject.notices().currentNotice()->message(), QStringLiteral("second"));
        QCOMPARE(subject.mostVisibleAtOnce, 1);
    }

    void aNoticeStillComingInLeavesForTheNextOne() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(kUntilTold);
        subject.open("first");
        subject.open("second");
        QTRY_COMPARE(subject.shown, (QStringList{"first", "second"}));
        QCOMPARE(subject.mostVisibleAtOnce, 1);
    }

    void noticesAskedForDuringAnExitWaitInTurn() {
        NoticeFixture subject;
        // A longer slide gives the exit of "first" a clear length. The display time stays at
        // kShowFor, which the last time check relies on.
        subject.notices().setAnimationDuration(200ms);
        subject.open("first");
        QTRY_COMPARE(subject.notices().coveredHeight(), SnackBarNotice::kHeight);
        subject.open("second");  // "first" starts leaving
        subject.open("third");   // "first" is already leaving: both wait
        QCOMPARE(subject.notices().waitingCount(), 2u);
        QTRY_COMPARE(subject.shown, (QStringList{"first", "second"}));
        // "second" is not pushed aside by "third": it stays its full time.
        QTRY_COMPARE_WITH_TIMEOUT(subject.shown, (QStringList{"first", "second", "third"}), 3000);
        // Only the first two entries are compared, so the result does not depend on whether
        // "third" has left by now.
        QCOMPARE(subject.gone.mid(0, 2), (QStringList{"first", "second"}));
        QVERIFY(subject.shownAt[2] - subject.shownAt[1] >= kShowFor.count());
        QCOMPARE(subject.mostVisibleAtOnce, 1);
    }

    void theCloseIconHidesTheNoticeAtOnce() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(kUntilTold);
        subject.open("Listner started, you can close this program now.");
        QTRY_VERIFY(subject.notices().currentNotice() != nullptr);
        QTRY_COMPARE(subject.notices().coveredHeight(),
                     subject.notices().currentNotice()->heightAcross(400));
        auto* close =
            subject.notices().currentNotice()->findChild<QToolButton*>("noticeCloseButton");
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(subject.gone.size(), 1);
    }

    // Right after a start the user tries the hotkey in the test field, under the start's notice:
    // a click on the notice there is the field's, and the notice leaves so that the field shows.
    void theTestFieldTakesAClickOnTheNoticeOverIt() {
        NoticeFixture subject;
        QVERIFY2(subject.activate(), "the window did not become active");
        subject.notices().setDisplayDuration(kUntilTold);
        subject.open("Listner started, you can close this program now.");
        QTRY_COMPARE(subject.notices().coveredHeight(),
                     subject.notices().currentNotice()->heightAcross(400));
        QLineEdit* field = subject.page().testField()->lineEdit();
        const QRect fieldArea(field->mapTo(subject.window.get(), QPoint(0, 0)), field->size());
        const int noticeTop = subject.window->height() - subject.notices().coveredHeight();
        QVERIFY2(fieldArea.bottom() >= noticeTop, "the notice covers part of the field");
        const QPoint covered(fieldArea.left() + 20, (noticeTop + fieldArea.bottom()) / 2);
        QWidget* underPointer = subject.window->childAt(covered);
        QVERIFY(underPointer != nullptr && field != underPointer &&
                !field->isAncestorOf(underPointer));
        QTest::mouseClick(underPointer, Qt::LeftButton, {},
                          underPointer->mapFrom(subject.window.get(), covered));
        // Under Wine another test's new window can take the activation from this one at any
        // moment, and the focus with it: it is given back, as the user's click would.
        QTRY_VERIFY(subject.activate() && field->hasFocus());
        QTRY_COMPARE(subject.gone.size(), 1);
    }

    void theNoticeLeavesWhenTheCoveredTestFieldGetsTheFocus() {
        NoticeFixture subject;
        QVERIFY2(subject.activate(), "the window did not become active");
        subject.notices().setDisplayDuration(kUntilTold);
        subject.open("Listner started, you can close this program now.");
        QTRY_COMPARE(subject.notices().coveredHeight(),
                     subject.notices().currentNotice()->heightAcross(400));
        QLineEdit* field = subject.page().testField()->lineEdit();
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(subject.activate() && field->hasFocus());
        QTRY_COMPARE(subject.gone.size(), 1);
    }

    // The floating button rises out of the notice's way, but never into the hotkey row: the
    // field's text, shown in full while the user reads the notice, stays readable and
    // clickable, and so does the button.
    void theFloatingButtonRisesAboveANoticeBelowTheHotkeyRow_data() {
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<QString>("message");
        const QString longHotkey = QStringLiteral("ctrl + alt + shift + page down");
        // The rows vary the two things that squeeze the button: how wide the hotkey makes the
        // field, and how many lines the message takes.
        QTest::newRow("one line, short hotkey")
            << QStringLiteral("ctrl + s")
            << QStringLiteral("Start listener to use the new hotkey.");
        QTest::newRow("one line, the field at full width")
            << longHotkey << QStringLiteral("Restart listener for changes to take effect.");
        QTest::newRow("two lines")
            << longHotkey
            << QStringLiteral("Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");
        QTest::newRow("three lines")
            << longHotkey
            << QStringLiteral(
                   "Hotkey listener could not start: the program quorvel was not "
                   "found in /home/somebody/programs/zelvar-hotkey/build/release/app.");
    }

    void theFloatingButtonRisesAboveANoticeBelowTheHotkeyRow() {
        QFETCH(QString, hotkey);
        QFETCH(QString, message);
        zelvar::gui::StateFileTasks::setStartupHotkey(hotkey);
        NoticeFixture subject;
        zelvar::gui::StateFileTasks::setStartupHotkey(QString());
        subject.notices().setDisplayDuration(kUntilTold);
        QWidget* button = subject.page().floatingButtonPlace();
        auto* fieldWidget =
            subject.page().findChild<QWidget*>(QStringLiteral("hotkeyRecorderField"));
        const QRect resting = subject.placeOf(button);
        const QRect restingField = subject.placeOf(fieldWidget);
        const int restingFace = facePixels(subject.picture());
        subject.open(message);
        SnackBarNotice* current = subject.notices().currentNotice();
        QVERIFY(current != nullptr);
        QTRY_COMPARE(subject.notices().coveredHeight(), current->heightAcross(400));
        QTRY_VERIFY2(subject.placeOf(button).top() < resting.top(), "the button rises");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // the row's new room
        const QRect raised = subject.placeOf(button);
        const QRect field = subject.placeOf(fieldWidget);
        QCOMPARE(raised.left(), resting.left());
        QVERIFY2(!raised.intersects(field), "the button keeps clear of the hotkey field");
        QVERIFY2(raised.top() > subject.placeOf(subject.page().appBar()).bottom(),
                 "the button stays below the title bar");
        // Its whole face shows: the notice covers no more than its shadow.
        QCOMPARE(facePixels(subject.picture()), restingFace);
        // The field's end takes its clicks, and the button's middle is the button's.
        const QPoint fieldEnd(field.right() - 2, field.center().y());
        QCOMPARE(subject.window->childAt(fieldEnd), fieldWidget);
        QWidget* hit = subject.window->childAt(raised.center());
        QVERIFY(hit == button || button->isAncestorOf(hit));

        subject.notices().hideCurrent();
        QTRY_COMPARE(subject.placeOf(button), resting);
        QTRY_COMPARE(subject.placeOf(fieldWidget), restingField);
    }

    // Only the round face is the button: a click on a corner of its square reaches the page.
    void theFloatingButtonsCornersAreThePages() {
        NoticeFixture subject;
        QWidget* button = subject.page().floatingButtonPlace();
        // QRect's right and bottom are the last pixels inside: left 10 and width 56 give right 65.
        // All four corners thus lie within the button's square.
        const QRect place = subject.placeOf(button);
        for (const QPoint corner :
             {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()}) {
            QWidget* hit = subject.window->childAt(corner);
            QVERIFY2(hit != button && !button->isAncestorOf(hit),
                     qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        }
    }

    // A long text wraps onto a second line: the notice grows to hold it all, and the floating
    // button stays above it.
    void aLongNoticeShowsItsWholeText() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(kUntilTold);
        const int restingFace = facePixels(subject.picture());
        subject.open("Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");
        SnackBarNotice* notice = subject.notices().currentNotice();
        QVERIFY(notice != nullptr);
        const int height = notice->heightAcross(400);
        QVERIFY2(height > SnackBarNotice::kHeight, qPrintable(QString::number(height)));
        QTRY_COMPARE(subject.notices().coveredHeight(), height);
        QCOMPARE(facePixels(subject.picture()), restingFace);
        auto* text = notice->findChild<QLabel*>(QStringLiteral("noticeText"));
        QVERIFY(text->wordWrap());
        // Every line of it lies inside the notice, left of its close icon.
        const QRect textPlace = subject.placeOf(text);
        QVERIFY(subject.placeOf(notice).contains(textPlace));
        QVERIFY(text->heightForWidth(textPlace.width()) <= textPlace.height());
        QVERIFY(textPlace.right() <
                subject.placeOf(notice->findChild<QWidget*>(QStringLiteral("noticeCloseButton")))
                    .left());
    }
};

// Widgets need a QApplication, which this main creates. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(NoticeHostTest)
#include "NoticeHostTest.moc"
