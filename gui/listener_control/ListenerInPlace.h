#pragma once

#include <QString>
#include <QStringList>

namespace zelvar::gui {

// Starts `program` with `arguments` in place of this program: the process becomes it where the
// system can (exec on Linux), so that whoever started this program sees the listener's own end;
// on Windows it starts beside it. Each system has its own file. Returns why it could not, or an
// empty text once started beside.
QString startInPlace(const QString& program, const QStringList& arguments);

}  // namespace zelvar::gui
