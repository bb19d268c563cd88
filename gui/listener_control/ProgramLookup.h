#pragma once

#include <QString>
#include <QStringList>

namespace zelvar::gui {

// Where the command runner finds a program named `name`: first in `ownFolder` (the GUI program's
// folder, where the listener lives), then along `searchPath` (the PATH entries, in order), trying
// in each directory the name with each of `extensions` appended and then the name alone; the
// first existing file wins. When none exists, the bare name, for the system to make of it what
// it will. A name with a directory part is not searched for.
QString findProgram(const QString& name, const QStringList& searchPath,
                    const QStringList& extensions, const QString& ownFolder);

// The entries of PATH, in order.
QStringList pathEntries();

// The listener program the start runs: the one beside the GUI, or else the first along PATH.
QString listenerProgramPath();

}  // namespace zelvar::gui
