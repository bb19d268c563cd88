#pragma once

#include <QString>

namespace zelvar::gui {

// Where an installed program keeps the user's state: its own folder is not the user's to write.
// The folder and its assets/ are made on first use, and the program then works in it.
class UserStateFolder {
public:
    // This system's place for it (each system's own file says where).
    static QString path();

    // Makes the folder and its assets/ where missing and makes it the working directory. On
    // failure returns false and says why in `error`; nothing is changed then but what was made.
    static bool enter(QString* error);
};

}  // namespace zelvar::gui
