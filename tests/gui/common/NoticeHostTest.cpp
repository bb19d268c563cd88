#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "AppUnderTest.h"
#include "common/NoticeHost.h"
#include "common/SnackBarNotice.h"

using namespace std::chrono_literals;
using zelvar::gui::openSimpleSnackBar;
using zelvar::gui::SnackBarNotice;
using zelvar::gui::testing::AppUnderTest;

namespace {

constexpr auto kShowFor = 400ms;
constexpr auto kSlide = 60ms;

// The app with short notice times, and a record of every notice shown and gone.
struct NoticeFixture : AppUnderTest {
    QStringList shown;
    QStringList gone;
    QList<qint64> shownAt;
    QList<qint64> goneAt;
    QElapsedTimer clock;
    int mostVisibleAtOnce = 0;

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

    void countVisible() {
        int visible = 0;
        for (auto* notice : window->findChildren<SnackBarNotice*>()) {
            visible += notice->isVisibleTo(window.get()) ? 1 : 0;
        }
        mostVisibleAtOnce = std::max(mostVisibleAtOnce, visible);
    }

    void open(const QString& message) { openSimpleSnackBar(&page(), message); }
};

}  // namespace

class NoticeHostTest : public QObject {
    Q_OBJECT
private slots:
    void aNoticeStaysItsTimeThenLeavesByItself() {
        NoticeFixture subject;
        subject.open("Hotkey listener stopped.");
        QCOMPARE(subject.shown, QStringList{"Hotkey listener stopped."});
        QTRY_COMPARE(subject.notices().coveredHeight(), SnackBarNotice::kHeight);
        auto* notice = subject.notices().currentNotice();
        QVERIFY(notice);
        QCOMPARE(subject.placeOf(notice),
                 QRect(0, 200 - SnackBarNotice::kHeight, 400, SnackBarNotice::kHeight));
        QVERIFY(notice->findChild<QToolButton*>("noticeCloseButton"));
        QTRY_COMPARE(subject.gone, QStringList{"Hotkey listener stopped."});
        QVERIFY(subject.goneAt[0] - subject.shownAt[0] >= kShowFor.count());
        QCOMPARE(subject.notices().coveredHeight(), 0);
        QVERIFY(!subject.notices().currentNotice());
    }

    void aNewNoticeReplacesTheOneOnScreen() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(10s);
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
        subject.notices().setDisplayDuration(10s);
        subject.open("first");
        subject.open("second");
        QTRY_COMPARE(subject.shown, (QStringList{"first", "second"}));
        QVERIFY(subject.shownAt[1] < 2000);
        QCOMPARE(subject.mostVisibleAtOnce, 1);
    }

    void noticesAskedForDuringAnExitWaitInTurn() {
        NoticeFixture subject;
        subject.notices().setAnimationDuration(200ms);
        subject.open("first");
        QTRY_COMPARE(subject.notices().coveredHeight(), SnackBarNotice::kHeight);
        subject.open("second");  // "first" starts leaving
        subject.open("third");   // "first" is already leaving: both wait
        QCOMPARE(subject.notices().waitingCount(), 2u);
        QTRY_COMPARE(subject.shown, (QStringList{"first", "second"}));
        // "second" is not pushed aside by "third": it stays its full time.
        QTRY_COMPARE_WITH_TIMEOUT(subject.shown, (QStringList{"first", "second", "third"}), 3000);
        QCOMPARE(subject.gone.mid(0, 2), (QStringList{"first", "second"}));
        QVERIFY(subject.shownAt[2] - subject.shownAt[1] >= kShowFor.count());
        QCOMPARE(subject.mostVisibleAtOnce, 1);
    }

    void theCloseIconHidesTheNoticeAtOnce() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(10s);
        subject.open("Listner started, you can close this program now.");
        QTRY_VERIFY(subject.notices().currentNotice() != nullptr);
        QTRY_COMPARE(subject.notices().coveredHeight(),
                     subject.notices().currentNotice()->heightAcross(400));
        auto* close =
            subject.notices().currentNotice()->findChild<QToolButton*>("noticeCloseButton");
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(subject.gone.size(), 1);
        QVERIFY(subject.goneAt[0] < 2000);
    }

    void theFloatingButtonRisesAboveAVisibleNotice() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(10s);
        QWidget* button = subject.page().floatingButtonPlace();
        const QRect resting = subject.placeOf(button);
        subject.open("Start listener to use the new hotkey.");
        QTRY_COMPARE(subject.notices().coveredHeight(), SnackBarNotice::kHeight);
        const QRect raised = subject.placeOf(button);
        QCOMPARE(raised, resting.translated(0, -SnackBarNotice::kHeight));
        const QRect notice = subject.placeOf(subject.notices().currentNotice());
        QVERIFY(!raised.intersects(notice));
        // A click on the button reaches the button, not the notice.
        QWidget* hit = subject.window->childAt(raised.center());
        QVERIFY(hit == button || button->isAncestorOf(hit));

        subject.notices().hideCurrent();
        QTRY_COMPARE(subject.placeOf(button), resting);
    }

    // A long text wraps onto a second line: the notice grows to hold it all, and the floating
    // button rises with it.
    void aLongNoticeShowsItsWholeText() {
        NoticeFixture subject;
        subject.notices().setDisplayDuration(10s);
        QWidget* button = subject.page().floatingButtonPlace();
        const QRect resting = subject.placeOf(button);
        subject.open("Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");
        SnackBarNotice* notice = subject.notices().currentNotice();
        QVERIFY(notice != nullptr);
        const int height = notice->heightAcross(400);
        QVERIFY2(height > SnackBarNotice::kHeight, qPrintable(QString::number(height)));
        QTRY_COMPARE(subject.notices().coveredHeight(), height);
        QCOMPARE(subject.placeOf(button), resting.translated(0, -height));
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

QTEST_MAIN(NoticeHostTest)
#include "NoticeHostTest.moc"
