// The start/stop button as a view: it shows its control's look and notices, and hands its
// presses on. No listener runs.
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "FakeListenerControl.h"
#include "common/NoticeHost.h"
#include "common/TargetHandle.h"
#include "listener_control/RunHotkeyListenerButton.h"

using zelvar::gui::NoticeHost;
using zelvar::gui::RunHotkeyListenerButton;
using zelvar::gui::TargetHandle;
using zelvar::gui::testing::FakeListenerControl;

class RunHotkeyListenerButtonViewTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        area = std::make_unique<QWidget>();
        area->resize(400, 200);
        notices = new NoticeHost(area.get());
        control = new FakeListenerControl;
        button = new RunHotkeyListenerButton(target, area.get(), control);
        control->setParent(button);
        area->show();
        // Generous: under Wine on a busy machine a new window can take many seconds to show.
        QVERIFY(QTest::qWaitForWindowExposed(area.get(), 30000));
    }
    void cleanup() { area.reset(); }

    void theFirstPaintAsksWhetherAListenerRuns() {
        // The question comes with a paint from the event loop, hence the retry. Comparing the
        // whole list also shows that nothing was started or stopped.
        QTRY_COMPARE(control->calls, QStringList{"findRunning"});
    }

    void aPressFlipsTheLookAtOnceAndStartsOrStops() {
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isRunning());
        QCOMPARE(button->accessibleName(), RunHotkeyListenerButton::kStopName);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isRunning());
        QCOMPARE(button->accessibleName(), RunHotkeyListenerButton::kStartName);
        // The paint may ask between the clicks as well as before them, so its entry is dropped
        // before the order is compared. The fake's start and stop only record, so the flipped look
        // did not wait for a listener to report.
        control->calls.removeAll("findRunning");
        QCOMPARE(control->calls, (QStringList{"start", "stop"}));
    }

    // The look follows the control whatever moved it: the listener it stands for has ended.
    void theLookFollowsTheControl() {
        QSignalSpy looks(button, &RunHotkeyListenerButton::runningChanged);
        control->listenerRuns(true);
        QCOMPARE(button->accessibleName(), RunHotkeyListenerButton::kStopName);
        control->listenerRuns(false);
        QCOMPARE(button->accessibleName(), RunHotkeyListenerButton::kStartName);
        QCOMPARE(looks.size(), 2);
    }

    void theControlsNoticeIsShown() {
        // Button and host were given only the same area, so the spy sits on the host to show that
        // the control's text gets there.
        QSignalSpy shown(notices, &NoticeHost::noticeShown);
        control->tell("Hotkey listener has ended.");
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Hotkey listener has ended."));
    }

private:
    TargetHandle target;
    std::unique_ptr<QWidget> area;
    NoticeHost* notices = nullptr;
    FakeListenerControl* control = nullptr;
    RunHotkeyListenerButton* button = nullptr;
};

QTEST_MAIN(RunHotkeyListenerButtonViewTest)
#include "RunHotkeyListenerButtonViewTest.moc"
