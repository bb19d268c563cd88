#pragma once

#include <QString>

namespace zelvar::gui {

// What the user is told when the listener ended on its own with `exitCode` (-1: it did not run
// to an exit of its own): the reason where its status names one, else the plain failure notice.
QString listenerFailureNotice(int exitCode, const QString& hotkey);

// What the user is told when the listener program is not where the start looks: beside this
// program, in `folder` (and not on PATH either).
QString listenerMissingNotice(const QString& program, const QString& folder);

}  // namespace zelvar::gui
