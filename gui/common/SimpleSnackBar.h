#pragma once

#include <QString>

class QWidget;

namespace zelvar::gui {

// Shows `message` as a notice of the application that `place` belongs to, in place of the
// notice on screen. Returns at once.
void openSimpleSnackBar(const QWidget* place, const QString& message);

}  // namespace zelvar::gui
