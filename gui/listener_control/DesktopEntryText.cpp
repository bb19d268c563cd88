/*
 * Turns a login start entry into desktop entry text and reads such text back into an entry.
 * Writing puts two layers on the command: each word is quoted for Exec, then the joined line is
 * escaped as a string value. Reading takes them off in the opposite order, value escapes first and
 * quoting second, so a change to one direction needs its counterpart in the other. The functions
 * share no mutable state and can be called in any order.
 */
#include "listener_control/DesktopEntryText.h"

#include <QStringList>

namespace zelvar::gui {

namespace {

// The escapes of a string value. A leading blank would be taken for the space around "=".
QString escapedValue(const QString& text) {
    QString escaped;
    // One pass over the characters, so a backslash just added is not escaped again. A line feed
    // must become two characters here, because the reader splits the text at real ones.
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c == u'\\') {
            escaped += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (c == u'\t') {
            escaped += QStringLiteral("\\t");
        } else if (c == u'\r') {
            escaped += QStringLiteral("\\r");
        } else if (c == u' ' && index == 0) {
            escaped += QStringLiteral("\\s");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Unknown escapes are kept as they are: the Exec key's quoting has escapes of its own.
QString unescapedValue(const QString& value) {
    QString text;
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar c = value[index];
        // A backslash at the very end has no partner and stays as it is.
        if (c != u'\\' || index + 1 == value.size()) {
            text += c;
            continue;
        }
        // Both characters are consumed together: an escaped backslash followed by n gives a
        // backslash and n, not a line feed.
        const QChar next = value[++index];
        if (next == u's') {
            text += u' ';
        } else if (next == u'n') {
            text += u'\n';
        } else if (next == u't') {
            text += u'\t';
        } else if (next == u'r') {
            text += u'\r';
        } else if (next == u'\\') {
            text += u'\\';
        } else {
            text += c;
            text += next;
        }
    }
    return text;
}

bool isQuotedEscape(QChar c) {
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// One argument of Exec: always quoted, so that blanks and the shell's characters stay in it;
// a percent sign is doubled, since a lone one starts a field code.
QString quotedArgument(const QString& argument) {
    // The argument a"5% becomes "a\"5%%" here; escapedValue later doubles the backslash.
    QString quoted(u'"');
    for (const QChar c : argument) {
        if (isQuotedEscape(c)) {
            quoted += u'\\';
        }
        quoted += c;
        if (c == u'%') {
            quoted += u'%';
        }
    }
    return quoted + u'"';
}

// Expects a word whose doubled percent signs are still doubled: a literal %f arrives as %%f, three
// characters, and is no field code.
bool isFieldCode(const QString& word) {
    static const QString codes = QStringLiteral("fFuUdDnNickvm");
    return word.size() == 2 && word[0] == u'%' && codes.contains(word[1]);
}

// The words of an Exec value (its string escapes undone), or nothing for an unclosed quote.
std::optional<QStringList> execWords(const QString& exec) {
    QStringList words;
    QString word;
    // Kept apart from the word's text so that "" counts as an empty argument instead of vanishing.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar c = exec[index];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && index + 1 < exec.size() && isQuotedEscape(exec[index + 1])) {
                word += exec[++index];
            } else {
                word += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
            continue;
        }
        // A quote may open in the middle of a word: a"b c"d is the one word ab cd.
        inWord = true;
        if (c == u'"') {
            quoted = true;
        } else {
            word += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inWord) {
        words.push_back(word);
    }
    QStringList arguments;
    for (QString& each : words) {
        // Must come before the percent signs are halved, or a literal %f would be dropped as a
        // field code.
        if (isFieldCode(each)) {
            continue;
        }
        arguments.push_back(each.replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    return arguments;
}

}  // namespace

// True for a non-empty word that needs no escape inside the quotes, no doubled percent sign and no
// control character. Blanks are allowed, since quoting alone keeps them.
bool launchersReadAlike(const QString& word) {
    for (const QChar c : word) {
        if (isQuotedEscape(c) || c == u'%' || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return !word.isEmpty();
}

QString desktopEntryText(const LoginStartEntry& entry, const QString& name,
                         const QString& comment) {
    QStringList exec{quotedArgument(entry.program)};
    for (const QString& argument : entry.arguments) {
        exec.push_back(quotedArgument(argument));
    }
    // All values go into a single arg call, which does not search inserted text for markers, so a
    // name containing %2 stays intact.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=%1\n"
               "Comment=%2\n"
               "TryExec=%3\n"
               "Exec=%4\n"
               "%5=%6\n"
               "Terminal=false\n")
        .arg(escapedValue(name), escapedValue(comment), escapedValue(entry.program),
             escapedValue(exec.join(u' ')), kFolderKey, escapedValue(entry.workingDirectory));
}

std::optional<LoginStartEntry> readDesktopEntryText(const QString& text) {
    bool inMainGroup = false;
    std::optional<QString> exec;
    QString path;
    std::optional<QString> folder;
    bool hidden = false;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            // Keys of other groups, such as an Exec of an additional action, are thereby ignored.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        // Trimming comes before unescaping, so a leading blank written as \s survives. The split
        // is at the first equals sign; later ones belong to the value.
        const QString value = unescapedValue(line.mid(equals + 1).trimmed());
        if (key == QStringLiteral("Exec")) {
            exec = value;
        } else if (key == QStringLiteral("Path")) {
            path = value;
        } else if (key == kFolderKey) {
            folder = value;
        } else if (key == QStringLiteral("Hidden") ||
                   key == QStringLiteral("X-GNOME-Autostart-enabled")) {
            const bool isTrue = value == QStringLiteral("true");
            // Once set, it stays set, whatever the order of the two keys. Any value but true
            // counts as disabled for the GNOME key.
            hidden = hidden || (key == QStringLiteral("Hidden") ? isTrue : !isTrue);
        }
    }
    if (!exec || hidden) {
        return std::nullopt;
    }
    std::optional<QStringList> words = execWords(*exec);
    // An Exec of nothing but field codes leaves no program to start.
    if (!words || words->isEmpty()) {
        return std::nullopt;
    }
    LoginStartEntry entry;
    // Taking the program out first leaves just the arguments in the list.
    entry.program = words->takeFirst();
    entry.arguments = *words;
    // The entry's own folder key wins over Path even when its value is empty; with neither, the
    // folder is empty.
    entry.workingDirectory = folder.value_or(path);
    return entry;
}

}  // namespace zelvar::gui
