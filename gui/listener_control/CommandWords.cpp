/*
 * Splits command text into commands and words, and quotes a text so that splitCommandWords() gives
 * it back as one word. The word splitter walks the characters once, remembering whether a word has
 * begun and which quote is open.
 */
#include "listener_control/CommandWords.h"

#include <QRegularExpression>

namespace zelvar::gui {

QStringList splitCommands(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList commands;
    for (const QString& line : text.split(lineBreak)) {
        if (!line.trimmed().isEmpty()) {
            commands << line;
        }
    }
    return commands;
}

std::optional<QStringList> splitCommandWords(const QString& command) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar openQuote;
    for (const QChar c : command) {
        if (!openQuote.isNull()) {
            if (c == openQuote) {
                openQuote = QChar();
            } else {
                word += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
            continue;
        }
        // Set before the quote test, so an empty pair of quotes still makes an empty word, and a"b
        // c"d stays the single word ab cd.
        inWord = true;
        if (c == u'"' || c == u'\'') {
            openQuote = c;
        } else {
            word += c;
        }
    }
    if (!openQuote.isNull()) {
        return std::nullopt;
    }
    if (inWord) {
        words << word;
    }
    return words;
}

QString quoteAsOneWord(const QString& text) {
    // Double quotes hold everything but a double quote; a double quote goes inside single ones.
    QString quoted;
    QString stretch;
    auto closeStretch = [&] {
        quoted += u'"' + stretch + u'"';
        stretch.clear();
    };
    for (const QChar c : text) {
        if (c == u'"') {
            if (!stretch.isEmpty()) {
                closeStretch();
            }
            // The pieces touch without a blank and so join again: a"b is written as "a"'"'"b".
            quoted += QStringLiteral("'\"'");
        } else {
            stretch += c;
        }
    }
    // An empty text still gets its pair of quotes; without them it would be no word at all.
    if (!stretch.isEmpty() || quoted.isEmpty()) {
        closeStretch();
    }
    return quoted;
}

}  // namespace zelvar::gui
