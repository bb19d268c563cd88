// The window by keyboard alone: Tab's way through the controls, their focus marks, Space and
// Enter on them, and their names for screen readers.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "AppUnderTest.h"
#include "KeyEvents.h"
#include "ScopedWorkingDirectory.h"
#include "StateFolder.h"
#include "app/DraggableAppBar.h"
#include "common/StateFileTasks.h"
#include "hotkey/HotkeyRecorderField.h"
#include "listener_control/ListenerControl.h"
#include "listener_control/LoginStartChoice.h"
#include "listener_control/RunHotkeyListenerButton.h"

using namespace std::chrono_literals;
using namespace zelvar::gui::testing;
using zelvar::gui::HotkeyRecorderField;
using zelvar::gui::ListenerControl;
using zelvar::gui::LoginStartChoice;
using zelvar::gui::RunHotkeyListenerButton;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::StateFolder;

// addColumn and QFETCH carry the key in a QVariant, which needs the type registered. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(PhysicalKey)

namespace {

// Object names in the order Tab must visit them. The screen reader test pairs its list of names
// with this one by index, so a new control needs an entry at the same position in both.
const QStringList kTabOrder{"hotkeyRecorderField", "testField",  "runHotkeyListenerButton",
                            "loginStartButton",    "infoButton", "minimiseButton",
                            "closeButton"};

// The page, active, in a state folder of its own without a hotkey; the notices it showed.
struct Page {
    // The order of the members matters: the working directory is built from the folder's root, and
    // members are destroyed in reverse, so the folder outlives it.
    StateFolder folder;
    ScopedWorkingDirectory inside{folder.root()};
    std::unique_ptr<AppUnderTest> subject;
    QStringList notices;

    Page() {
        folder.write("newuser.txt", "false");
        // Set only while the window is built, then cleared, so the value does not reach a later
        // one. The field thus shows "ctrl + a" while no currentHotkey.txt was written to the
        // folder; the tests of the start button and of the lone release rely on this.
        zelvar::gui::StateFileTasks::setStartupHotkey(QStringLiteral("ctrl + a"));
        subject = std::make_unique<AppUnderTest>();
        zelvar::gui::StateFileTasks::setStartupHotkey(QString());
        // Keeps the notices' animation from slowing the tests.
        subject->notices().setAnimationDuration(1ms);
        QObject::connect(&subject->notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [this](const QString& message) { notices << message; });
        [[maybe_unused]] const bool active = subject->activate();
    }
    ~Page() {
        // The window goes first, while the list its notices are appended to still exists; as a
        // plain member it would be destroyed after that list. Then the pending file work is
        // finished before the members' destructors take the working directory and the folder away.
        subject.reset();
        zelvar::gui::StateFileTasks::waitForPendingWork();
    }

    // Null when no widget has the focus; focusedName() then gives an empty string, which matches
    // no control.
    QWidget* focused() const { return QApplication::focusWidget(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    QWidget* control(const QString& name) const {
        return subject->window->findChild<QWidget*>(name);
    }
    HotkeyRecorderField& field() const {
        return *subject->window->findChild<HotkeyRecorderField*>();
    }
    // As the user's keyboard does: to whatever holds the focus, the page at first.
    void type(QEvent::Type type, const PhysicalKey& key, bool repeat = false) const {
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and the caller can check the result right after.
        QWidget* target = focused() ? focused() : &subject->page();
        QKeyEvent event = keyEvent(type, key, repeat);
        QApplication::sendEvent(target, &event);
    }
    // The target is looked up anew for each half: when the press of Tab moves the focus, the
    // release goes to the newly focused control, as with a real keyboard.
    void tap(const PhysicalKey& key) const {
        type(QEvent::KeyPress, key);
        type(QEvent::KeyRelease, key);
    }
};

const PhysicalKey kReturn{Qt::Key_Return, 36, 0xff0d};
const PhysicalKey kKeypadEnter{Qt::Key_Enter, 104, 0xff8d, Qt::KeypadModifier};
// Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
const PhysicalKey kBacktab{Qt::Key_Backtab, 23, 0xfe20, Qt::ShiftModifier};

}  // namespace

// A slot ending in _data fills the table for the test of the same name, which then runs once per
// row, each time with a fresh Page.
class KeyboardNavigationTest : public QObject {
    Q_OBJECT
private slots:
    void tabGoesThroughEveryControlAndRound() {
        Page page;
        QVERIFY2(page.focused() == nullptr || page.focused() == &page.subject->page(),
                 "nothing has the focus at first");
        QStringList visited;
        // One step more than there are controls: with seven, the eighth Tab must land on the first
        // again.
        for (int step = 0; step <= kTabOrder.size(); ++step) {
            page.tap(kTab);
            visited << page.focusedName();
        }
        QCOMPARE(visited, kTabOrder + QStringList{kTabOrder.first()});
    }

    void shiftTabGoesBack() {
        Page page;
        QStringList visited;
        for (int step = 0; step <= kTabOrder.size(); ++step) {
            page.tap(kBacktab);
            visited << page.focusedName();
        }
        // With nothing focused, the first step back lands on the last control, so the expected
        // list is the reversed order, closed by the last control once more.
        QStringList expected(kTabOrder.rbegin(), kTabOrder.rend());
        QCOMPARE(visited, expected + QStringList{expected.first()});
    }

    // Each control looks different while it has the focus.
    void everyControlShowsAFocusMark() {
        Page page;
        for (const QString& name : kTabOrder) {
            QWidget* control = page.control(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            // Two pixels wider on each side, so that a mark drawn just around the control is
            // compared as well.
            const QRect place = page.subject->placeOf(control).adjusted(-2, -2, 2, 2);
            // Takes the focus off the control checked before, so that the first picture shows this
            // one unmarked.
            page.subject->page().setFocus();
            const QImage without = page.subject->picture().copy(place);
            // The reason Qt gives when Tab moves the focus; a widget may draw its mark for that
            // reason and not for others.
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(control->hasFocus());
            const QImage with = page.subject->picture().copy(place);
            int changed = 0;
            for (int y = 0; y < with.height(); ++y) {
                for (int x = 0; x < with.width(); ++x) {
                    changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
                }
            }
            // A handful of differing pixels is not enough for a visible mark; the message gives
            // the control and its count.
            QVERIFY2(changed >= 20, qPrintable(name + ": " + QString::number(changed)));
        }
    }

    // Space or Enter on the hotkey field starts a recording when it goes up; the combination
    // after it is the hotkey, and the focus stays for Tab to go on.
    void spaceOrEnterOnTheHotkeyFieldRecordsTheNextCombination_data() {
        QTest::addColumn<PhysicalKey>("start");
        QTest::newRow("Space") << kSpace;
        QTest::newRow("Return") << kReturn;
        QTest::newRow("keypad Enter") << kKeypadEnter;
    }

    void spaceOrEnterOnTheHotkeyFieldRecordsTheNextCombination() {
        QFETCH(PhysicalKey, start);
        Page page;
        page.tap(kTab);
        QCOMPARE(page.focusedName(), QStringLiteral("hotkeyRecorderField"));
        page.type(QEvent::KeyPress, start);
        // The auto-repeat of a held key must not start the recording either.
        page.type(QEvent::KeyPress, start, true);
        QVERIFY2(!page.field().isRecording(), "the recording waits for the key to go up");
        page.type(QEvent::KeyRelease, start);
        QVERIFY(page.field().isRecording());
        // The start key is already up by now, so it is no part of the combination. Once b and
        // Control have both gone up, the recording must have ended.
        page.type(QEvent::KeyPress, kControlLeft);
        page.type(QEvent::KeyPress, kB);
        page.type(QEvent::KeyRelease, kB);
        page.type(QEvent::KeyRelease, kControlLeft);
        QVERIFY(!page.field().isRecording());
        QCOMPARE(page.field().hotkey(), QStringLiteral("ctrl + b"));
        // The hotkey is stored by a pending task, so the file can be read reliably only after this
        // wait.
        zelvar::gui::StateFileTasks::waitForPendingWork();
        QCOMPARE(page.folder.read("currentHotkey.txt"), std::optional<std::string>("ctrl + b"));
        QCOMPARE(page.focusedName(), QStringLiteral("hotkeyRecorderField"));
        page.tap(kTab);
        QCOMPARE(page.focusedName(), QStringLiteral("testField"));
    }

    // Only the key that went down on the field starts a recording: a release that arrives
    // alone (its press went elsewhere) does nothing.
    void aLoneReleaseOnTheHotkeyFieldStartsNothing() {
        Page page;
        page.tap(kTab);
        page.type(QEvent::KeyRelease, kSpace);
        QVERIFY(!page.field().isRecording());
        // A recording begun by mistake would take this key as its input; the hotkey must still be
        // the one from startup.
        page.tap(kA);
        QVERIFY(!page.field().isRecording());
        QCOMPARE(page.field().hotkey(), QStringLiteral("ctrl + a"));
    }

    // Space or Enter on the start/stop button presses it: with no hotkey stored, the start asks
    // for one.
    void spaceOrEnterPressesTheStartStopButton_data() {
        QTest::addColumn<PhysicalKey>("key");
        QTest::newRow("Space") << kSpace;
        QTest::newRow("Return") << kReturn;
        QTest::newRow("keypad Enter") << kKeypadEnter;
    }

    void spaceOrEnterPressesTheStartStopButton() {
        QFETCH(PhysicalKey, key);
        Page page;
        page.control("runHotkeyListenerButton")->setFocus(Qt::TabFocusReason);
        page.tap(key);
        // The list must hold exactly one notice, so press and release together count as a single
        // press of the button.
        QTRY_COMPARE(page.notices, QStringList{ListenerControl::kNoHotkeyNotice});
    }

    void everyControlHasANameForScreenReaders() {
        Page page;
        const QStringList names{"Current Hotkey",
                                "Test the hotkey here.",
                                RunHotkeyListenerButton::kStartName,
                                LoginStartChoice::kName,
                                "Show the tour",
                                "Minimise",
                                "Close"};
        for (int index = 0; index < kTabOrder.size(); ++index) {
            // Qt keeps and owns the interface, so it must not be deleted here.
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(page.control(kTabOrder[index]));
            QVERIFY(accessible != nullptr);
            QCOMPARE(accessible->text(QAccessible::Name), names[index]);
        }
        // The hotkey is read out as the description, while the name stays the fixed label checked
        // above.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&page.field());
        QCOMPARE(field->text(QAccessible::Description), QStringLiteral("ctrl + a"));
    }
};

// Supplies main() with the application object the widgets need. The .moc file follows since the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(KeyboardNavigationTest)
#include "KeyboardNavigationTest.moc"
