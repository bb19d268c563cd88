// The road of a hotkey on the test display: physical keys pressed through XTest into the real
// recorder field, the stored text given to the real listener, and the same keys pressed again.
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <memory>

#include "AppUnderTest.h"
#include "ChildProgram.h"
#include "KeyPresses.h"
#include "ListenerRun.h"
#include "ScopedVariable.h"
#include "ScopedWorkingDirectory.h"
#include "StateFolder.h"
#include "app/HotkeyTestField.h"
#include "common/NoticeHost.h"
#include "common/StateFileTasks.h"
#include "hotkey/HotkeyRecorderField.h"

using zelvar::gui::HotkeyRecorderField;
using zelvar::gui::testing::AppUnderTest;

namespace {

std::vector<std::string> toStrings(const QStringList& list) {
    std::vector<std::string> strings;
    for (const QString& item : list) {
        strings.push_back(item.toStdString());
    }
    return strings;
}

// The page, active, with a recording started by a click on its field.
std::unique_ptr<AppUnderTest> startRecording() {
    auto subject = std::make_unique<AppUnderTest>();
    [[maybe_unused]] const bool active = subject->activate();
    auto* field = subject->window->findChild<HotkeyRecorderField*>();
    QTest::mouseClick(field, Qt::LeftButton);
    [[maybe_unused]] const bool focused = QTest::qWaitFor([&] { return field->hasFocus(); });
    return subject;
}

}  // namespace

class RecordingRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void recordedHotkeysTypeOneSharpS_data() {
        QTest::addColumn<QStringList>("keys");  // keysym names, pressed in order, held together
        QTest::addColumn<QString>("stored");
        QTest::newRow("ctrl+alt+a") << QStringList{"Control_L", "Alt_L", "a"} << "ctrl + alt + a";
        QTest::newRow("shift+f1") << QStringList{"Shift_L", "F1"} << "shift + f1";
        QTest::newRow("ctrl+numpad 1") << QStringList{"Control_L", "KP_1"} << "ctrl + numpad 1";
        QTest::newRow("ctrl+space") << QStringList{"Control_L", "space"} << "ctrl +  ";
        QTest::newRow("ctrl+a+b") << QStringList{"Control_L", "a", "b"} << "ctrl + a + b";
        QTest::newRow("both Control keys with a")
            << QStringList{"Control_L", "Control_R", "a"} << "ctrl + ctrl + a";
        QTest::newRow("alt+arrow up") << QStringList{"Alt_L", "Up"} << "alt + arrow up";
        QTest::newRow("ctrl+comma") << QStringList{"Control_L", "comma"} << "ctrl + ,";
        QTest::newRow("ctrl+shift") << QStringList{"Control_L", "Shift_L"} << "ctrl + shift";
    }

    void recordedHotkeysTypeOneSharpS() {
        QFETCH(QStringList, keys);
        QFETCH(QString, stored);
        zelvar::testing::StateFolder folder;
        folder.write("newuser.txt", "false");
        {
            zelvar::testing::ScopedWorkingDirectory inside(folder.root());
            auto subject = startRecording();
            auto* field = subject->window->findChild<HotkeyRecorderField*>();
            QVERIFY(field->isRecording());
            QVERIFY(field->hasFocus());
            zelvar::testing::pressKeysTogether(toStrings(keys));
            QTRY_VERIFY(!field->isRecording());
            zelvar::gui::StateFileTasks::waitForPendingWork();
            QCOMPARE(folder.read("currentHotkey.txt"),
                     std::optional<std::string>(stored.toStdString()));
        }
        const auto run = zelvar::testing::pressUnderListener(stored.toStdString(), toStrings(keys),
                                                             folder.root());
        QVERIFY2(run.sharpS == 1, run.report.c_str());
        QCOMPARE(run.strangers, 0);
        QCOMPARE(run.lastKey, 0);
    }

    // At the Ctrl+Alt level the X server acts on these keys itself (console switches, video
    // modes): no window and no grab gets their press. The recording says so, names the key by
    // its own level, and the stored hotkey stays; never is a shorter hotkey stored.
    void aKeyTheServerTakesIsRefusedWithItsReason_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("named");
        QTest::newRow("ctrl+alt+f5")
            << QStringList{"Control_L", "Alt_L", "F5"} << "ctrl + alt + f5";
        QTest::newRow("ctrl+alt+f12")
            << QStringList{"Control_L", "Alt_L", "F12"} << "ctrl + alt + f12";
        QTest::newRow("ctrl+alt+numpad add")
            << QStringList{"Control_L", "Alt_L", "KP_Add"} << "ctrl + alt + numpad add";
        QTest::newRow("ctrl+alt+numpad subtract")
            << QStringList{"Control_L", "Alt_L", "KP_Subtract"} << "ctrl + alt + numpad subtract";
    }

    void aKeyTheServerTakesIsRefusedWithItsReason() {
        QFETCH(QStringList, keys);
        QFETCH(QString, named);
        zelvar::testing::StateFolder folder;
        folder.write("newuser.txt", "false");
        folder.write("currentHotkey.txt", "ctrl + alt + k");
        zelvar::gui::StateFileTasks::setStartupHotkey("ctrl + alt + k");
        zelvar::testing::ScopedWorkingDirectory inside(folder.root());
        auto subject = startRecording();
        QStringList notices;
        QObject::connect(&subject->notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [&](const QString& message) { notices << message; });
        auto* field = subject->window->findChild<HotkeyRecorderField*>();
        QVERIFY(field->isRecording());
        zelvar::testing::pressKeysTogether(toStrings(keys));
        QTRY_VERIFY(!field->isRecording());
        QTRY_COMPARE(notices,
                     QStringList{named + " is the system's own here and reaches no program: "
                                         "choose another hotkey."});
        zelvar::gui::StateFileTasks::waitForPendingWork();
        QCOMPARE(folder.read("currentHotkey.txt"), std::optional<std::string>("ctrl + alt + k"));
        QCOMPARE(field->hotkey(), QStringLiteral("ctrl + alt + k"));
    }

    // A running listener's own hotkey is recorded whole, and the listener types nothing into the
    // recording; once it is over, the listener has its hotkey back.
    void aRunningListenersHotkeyIsRecorded() {
        zelvar::testing::StateFolder folder;
        folder.write("newuser.txt", "false");
        zelvar::testing::ChildProgram listener(zelvar::testing::listenerProgram(),
                                               {"ctrl + alt + k"}, folder.root());
        QVERIFY(listener.waitForOutput("Listening for hotkey", 1, std::chrono::seconds(5)));
        zelvar::testing::ScopedWorkingDirectory inside(folder.root());
        // The window knows the listener by its program, the one its start finds.
        const zelvar::gui::testing::ScopedVariable path(
            "PATH",
            QByteArray::fromStdString(zelvar::testing::listenerProgram().parent_path().string() +
                                      ":" + qgetenv("PATH").toStdString()));
        auto subject = startRecording();
        QStringList notices;
        QObject::connect(&subject->notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [&](const QString& message) { notices << message; });
        auto* field = subject->window->findChild<HotkeyRecorderField*>();
        QVERIFY(field->hasFocus());
        zelvar::testing::pressKeysTogether({"Control_L", "Alt_L", "k"});
        QTRY_VERIFY(!field->isRecording());
        zelvar::gui::StateFileTasks::waitForPendingWork();
        QCOMPARE(folder.read("currentHotkey.txt"), std::optional<std::string>("ctrl + alt + k"));
        QCOMPARE(field->hotkey(), QStringLiteral("ctrl + alt + k"));
        // Nothing changed for the listener, and the notice says so.
        QTRY_COMPARE(notices, QStringList{"The running listener already uses this hotkey."});

        // The test field has the focus now: the hotkey types ß there again.
        QLineEdit* testField = subject->page().testField()->lineEdit();
        QTest::mouseClick(testField, Qt::LeftButton);
        QTRY_VERIFY(testField->hasFocus());
        QTest::qWait(100);
        QVERIFY(testField->text().isEmpty());
        zelvar::testing::pressKeysTogether({"Control_L", "Alt_L", "k"});
        QTRY_COMPARE(testField->text(), QStringLiteral("\u00DF"));
        QVERIFY(listener.running());
    }
};

QTEST_MAIN(RecordingRoundTripTest)
#include "RecordingRoundTripTest.moc"
