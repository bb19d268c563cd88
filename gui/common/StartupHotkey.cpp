/*
 * Keeps one text for the whole process in a function-local static, empty until the setter stores
 * one.
 */
#include "common/StartupHotkey.h"

namespace zelvar::gui {

namespace {
QString& storedStartupHotkey() {
    static QString text;
    return text;
}
}  // namespace

const QString& startupHotkey() {
    return storedStartupHotkey();
}

void setStartupHotkey(const QString& text) {
    storedStartupHotkey() = text;
}

}  // namespace zelvar::gui
