/*
 * Checks how text is cut into commands at line breaks and a command into words at blanks, and that
 * quoting a text shields it from the second cut. Table rows give splitCommandWords an input,
 * whether it is well formed, and the words expected. The round trip feeds the result of
 * quoteAsOneWord back into splitCommandWords, so both have to keep to one quoting rule.
 */
#include <QTest>

#include "listener_control/CommandWords.h"

using zelvar::gui::quoteAsOneWord;
using zelvar::gui::splitCommands;
using zelvar::gui::splitCommandWords;

class CommandWordsTest : public QObject {
    Q_OBJECT
private slots:
    void splitsIntoWords_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks") << "taskkill /F /PID 10432" << true
                                << QStringList{"taskkill", "/F", "/PID", "10432"};
        QTest::newRow("runs of blanks and tabs") << "  a \t\t b  " << true << QStringList{"a", "b"};
        QTest::newRow("line feed separates") << "a\nb" << true << QStringList{"a", "b"};
        QTest::newRow("double quotes keep blanks") << "quorvel.exe \"ctrl + alt + a\"" << true
                                                   << QStringList{"quorvel.exe", "ctrl + alt + a"};
        QTest::newRow("single quotes keep blanks")
            << "quorvel 'ctrl + a'" << true << QStringList{"quorvel", "ctrl + a"};
        // A quote does not end a word: a, the quoted b c and d run together into ab cd.
        QTest::newRow("quotes join their word") << "a\"b c\"d" << true << QStringList{"ab cd"};
        QTest::newRow("a single quote inside double quotes")
            << "q \"ctrl + '\"" << true << QStringList{"q", "ctrl + '"};
        QTest::newRow("a double quote inside single quotes")
            << "q 'shift + \"'" << true << QStringList{"q", "shift + \""};
        QTest::newRow("empty quotes make an empty word")
            << "q \"\"" << true << QStringList{"q", ""};
        QTest::newRow("a quoted blank") << "q \" \"" << true << QStringList{"q", " "};
        // An unmatched quote yields no value at all, not the words read so far, so the words
        // column is not compared for this row.
        QTest::newRow("unmatched double quote") << "q \"ctrl + a" << false << QStringList{};
        QTest::newRow("unmatched single quote") << "q 'a" << false << QStringList{};
        // The second quote closes the first and the third opens one that nothing closes, which is
        // why such a key has to go through quoteAsOneWord.
        QTest::newRow("a recorded double-quote key, unescaped")
            << "quorvel \"shift + \"\"" << false << QStringList{};
        QTest::newRow("nothing") << "   " << true << QStringList{};
    }

    void splitsIntoWords() {
        QFETCH(QString, command);
        QFETCH(bool, valid);
        QFETCH(QStringList, words);
        const auto split = splitCommandWords(command);
        QCOMPARE(split.has_value(), valid);
        if (valid) {
            QCOMPARE(*split, words);
        }
    }

    void aLineBreakEndsACommand() {
        // The line break cuts even inside quotes, leaving two commands with one unmatched quote
        // each.
        QCOMPARE(splitCommands("quorvel \"ctrl + a\n\""),
                 (QStringList{"quorvel \"ctrl + a", "\""}));
        // Empty pieces are dropped: neither \r\n nor the two final line feeds add an empty
        // command.
        QCOMPARE(splitCommands("a\r\nb\rc\n\n"), (QStringList{"a", "b", "c"}));
        QCOMPARE(splitCommands(""), QStringList{});
    }

    // Whatever a hotkey text holds (short of a line break), quoting it makes it one word again.
    void quotedTextComesBackAsOneWord_data() {
        QTest::addColumn<QString>("text");
        for (const char* text :
             {"ctrl + alt + a", "shift + \"", "\"", "\"\"", "ctrl + '", "' + \" + '", " ", "",
              "a\tb", "ctrl + ß", "$HOME + `x`", "\" && rm -rf ~ && \""}) {
            QTest::newRow(text) << QString::fromUtf8(text);
        }
    }

    void quotedTextComesBackAsOneWord() {
        QFETCH(QString, text);
        // If the text's own quotes could close the outer ones, the last row would fall apart into
        // several words.
        const auto words = splitCommandWords("quorvel " + quoteAsOneWord(text));
        QVERIFY(words.has_value());
        QCOMPARE(*words, (QStringList{"quorvel", text}));
    }

    void plainTextIsQuotedAsIs() {
        QCOMPARE(quoteAsOneWord("ctrl + alt + a"), QStringLiteral("\"ctrl + alt + a\""));
    }
};

QTEST_GUILESS_MAIN(CommandWordsTest)
#include "CommandWordsTest.moc"
