#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zelvar::gui {

// The command runner's word rules. A line break ends a command, so a text becomes one command per
// line (empty lines dropped). Within a command, blanks, tabs and line feeds separate words, and a
// stretch between double quotes or between single quotes belongs to the current word without its
// quotes.
QStringList splitCommands(const QString& text);

// The words of one command, or nothing when a quote has no partner.
std::optional<QStringList> splitCommandWords(const QString& command);

// `text` written as one word of a command: quoted so that every character, quotes included,
// arrives as it is.
QString quoteAsOneWord(const QString& text);

}  // namespace zelvar::gui
