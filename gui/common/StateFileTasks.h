#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace zelvar::gui {

// The state-file operations for the user interface. Each returns at once; the file work runs on
// one background thread, in the order the calls were made, and the result is handed to `done`
// on the user-interface thread from the event loop, never before the call has returned. When
// `receiver` is gone by then, `done` is not called. Diagnostic lines go to standard output.
namespace StateFileTasks {

void loadCurrentHotkey(QObject* receiver, std::function<void(QString)> done);
// The same read, telling a file too long to be a hotkey's, which is left as it is, from one that
// holds none; with PrintIt it also prints the text it read (an empty line for an empty file).
struct HotkeyFileRead {
    QString text;  // empty when it holds none or could not be read
    bool tooLong = false;
};
enum class HotkeyPrinting { Quiet, PrintIt };
void readHotkeyFile(QObject* receiver, HotkeyPrinting printing,
                    std::function<void(HotkeyFileRead)> done);
// What the user is told of such a file.
inline const QString kHotkeyFileTooLongNotice = QStringLiteral(
    "The hotkey file assets/currentHotkey.txt is far longer than a hotkey: it was not read and is "
    "left as it is. Record a hotkey to replace it.");

// The PID file's number, if it holds one, and why it could not be read (empty when it was).
struct PidNumberRead {
    std::optional<std::int64_t> number;
    QString error;
};
void readPidNumber(QObject* receiver, std::function<void(PidNumberRead)> done);
// Writes the hotkey file, telling whether it was saved, and if not, why and what the file holds.
struct HotkeySave {
    QString error;  // empty when saved
    QString fileHolds;
};
void saveHotkey(const QString& text, QObject* receiver, std::function<void(HotkeySave)> done);
void loadPID(QObject* receiver, std::function<void(std::optional<std::int64_t>)> done);
void isNewUser(QObject* receiver, std::function<void(bool)> done);
// Records that the tour was seen; `done` gets why it could not be, or an empty text.
void setNewUser(QObject* receiver, std::function<void(QString)> done);

// The hotkey file's content as it was when the program started. Set once by start-up, before
// the window's content exists; later changes of the file do not reach it.
const QString& startupHotkey();
void setStartupHotkey(const QString& text);
// Whether the file was too long to be read then.
bool startupHotkeyFileTooLong();
void setStartupHotkeyFileTooLong(bool tooLong);

// Blocks until every operation started so far has done its file work. For an orderly exit.
void waitForPendingWork();

}  // namespace StateFileTasks

}  // namespace zelvar::gui
