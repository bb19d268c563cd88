// What the listener says of the window in front (Windows keeps the hotkey or the typing from it)
// reaches the user as a notice while the window is open; its other lines stay diagnostics. The
// listener here is a stand-in found first along PATH, which says such lines as it starts.
#include <signal.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "CapturedStdout.h"
#include "ListenerRemarks.h"
#include "ScopedWorkingDirectory.h"
#include "StateFolder.h"
#include "listener_control/SystemListenerControl.h"

using zelvar::gui::ListenerControl;
using zelvar::gui::SystemListenerControl;
using zelvar::testing::CapturedStdout;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::StateFolder;

namespace {

QString fromState(const std::string& text) {
    return QString::fromStdString(text);
}

// A listener that writes its process id where the real one does, says `lines` on its error
// output (each written as given, line breaks included) and then runs `then`: by default, waits
// to be ended.
void writeStandIn(const QString& path, const QByteArray& lines,
                  const QByteArray& then = "exec sleep 60") {
    QFile said(path + ".lines");
    QVERIFY(said.open(QIODevice::WriteOnly));
    said.write(lines);
    said.close();
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf %s \"$$\" > assets/PID.txt\ncat '" +
                 said.fileName().toLocal8Bit() + "' >&2\n" + then + "\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Ends the stand-in however the test ends.
struct StandInEnd {
    const StateFolder& folder;
    ~StandInEnd() {
        if (const auto pid = folder.read("PID.txt"); pid && !pid->empty()) {
            ::kill(static_cast<pid_t>(std::stol(*pid)), SIGKILL);
        }
    }
};

}  // namespace

class SystemListenerControlTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { savedPath_ = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", savedPath_); }

    void theListenersRemarksOnTheWindowInFrontAreNotices() {
        StateFolder folder;
        ScopedWorkingDirectory inside{folder.root()};
        CapturedStdout output;
        folder.write("currentHotkey.txt", "ctrl + alt + s");
        QTemporaryDir programs;
        // A remark, a line of another kind, a remark ended as Windows ends lines, and Plasma's.
        writeStandIn(
            programs.filePath("quorvel"),
            "quorvel: " + QByteArray::fromStdString(zelvar::state::kElevatedWindowRemark) +
                "\nquorvel: Listening for hotkey\n" +
                "quorvel: " + QByteArray::fromStdString(zelvar::state::kTypingRefusedRemark) +
                "\r\n" + "The window in front runs as administrator\n" + "quorvel: " +
                QByteArray::fromStdString(zelvar::state::kPlasmaLayoutLacksSharpSRemark) + "\n");
        qputenv("PATH", programs.path().toLocal8Bit() + ':' + savedPath_);

        StandInEnd end{folder};
        SystemListenerControl control;
        QStringList notices;
        connect(&control, &ListenerControl::notice, [&](const QString& text) { notices << text; });
        control.toggle();
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 4, 10000);
        QCOMPARE(notices, (QStringList{ListenerControl::kStartedNotice,
                                       fromState(zelvar::state::kElevatedWindowRemark),
                                       fromState(zelvar::state::kTypingRefusedRemark),
                                       fromState(zelvar::state::kPlasmaLayoutLacksSharpSRemark)}));
        QVERIFY(control.isRunning());
    }

    // On GNOME without its extension the listener ends with status 3 and says what is missing:
    // those words are the notice, not the status's general reason.
    void aStartThatSaysWhyItFailedIsToldInItsWords() {
        StateFolder folder;
        ScopedWorkingDirectory inside{folder.root()};
        CapturedStdout output;
        folder.write("currentHotkey.txt", "ctrl + alt + s");
        QTemporaryDir programs;
        const std::string remark =
            zelvar::state::gnomeExtensionOffRemark(zelvar::state::kGnomeExtensionUuid);
        writeStandIn(programs.filePath("quorvel"),
                     "quorvel: " + QByteArray::fromStdString(remark) + "\n", "exit 3");
        qputenv("PATH", programs.path().toLocal8Bit() + ':' + savedPath_);

        SystemListenerControl control;
        QStringList notices;
        connect(&control, &ListenerControl::notice, [&](const QString& text) { notices << text; });
        control.toggle();
        QTRY_VERIFY_WITH_TIMEOUT(!control.isRunning(), 10000);
        QCOMPARE(notices, (QStringList{ListenerControl::kStartedNotice, fromState(remark)}));
    }

private:
    QByteArray savedPath_;
};

QTEST_GUILESS_MAIN(SystemListenerControlTest)
#include "SystemListenerControlTest.moc"
