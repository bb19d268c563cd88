/*
 * Pins down the order in which findProgram picks a file for a program name, using real files in
 * throwaway folders. The search path, the extensions and the own folder are passed as arguments,
 * so the machine's PATH plays no part. A name with a folder in it is taken as it stands; otherwise
 * the own folder comes first, then the path's folders in turn, and last the bare name itself.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "listener_control/ProgramLookup.h"

using zelvar::gui::findProgram;

namespace {

// Folders a, b and own, holding the files the test names.
struct Folders {
    // Declared before the three paths, because their initialisers call root.filePath().
    QTemporaryDir root;
    QString a = root.filePath("a");
    QString b = root.filePath("b");
    QString own = root.filePath("own");

    Folders() {
        for (const QString& folder : {a, b, own}) {
            QDir().mkpath(folder);
        }
    }
    // The file is empty and gets no execute permission, so a match rests on its name and on its
    // being a file.
    QString file(const QString& folder, const QString& name) const {
        const QString path = QDir(folder).filePath(name);
        QFile created(path);
        created.open(QIODevice::WriteOnly);
        return path;
    }
};

}  // namespace

class ProgramLookupTest : public QObject {
    Q_OBJECT
private slots:
    void firstFolderOnThePathWins() {
        Folders folders;
        folders.file(folders.b, "quorvel");
        const QString first = folders.file(folders.a, "quorvel");
        QCOMPARE(findProgram("quorvel", {folders.a, folders.b}, {}, folders.own), first);
    }

    void extensionsComeBeforeTheBareNameInEachFolder() {
        Folders folders;
        folders.file(folders.a, "tasklist");
        const QString withExtension = folders.file(folders.a, "tasklist.exe");
        folders.file(folders.b, "tasklist.bat");
        // In a, .bat misses and .exe hits before the bare name gets its turn. The tasklist.bat in
        // b is not reached, although .bat stands first in the list.
        QCOMPARE(findProgram("tasklist", {folders.a, folders.b}, {".bat", ".exe"}, folders.own),
                 withExtension);
        // The order of the extensions decides within a folder, not across folders.
        QCOMPARE(findProgram("tasklist", {folders.b, folders.a}, {".exe", ".bat"}, folders.own),
                 QDir(folders.b).filePath("tasklist.bat"));
    }

    void aFolderIsNoProgram() {
        Folders folders;
        QDir().mkpath(QDir(folders.a).filePath("quorvel"));
        const QString file = folders.file(folders.b, "quorvel");
        QCOMPARE(findProgram("quorvel", {folders.a, folders.b}, {}, folders.own), file);
    }

    // Another program of the same name earlier on PATH is not this folder's listener.
    void theOwnFolderComesBeforeThePath() {
        Folders folders;
        folders.file(folders.a, "quorvel");
        folders.file(folders.a, "quorvel.exe");
        const QString own = folders.file(folders.own, "quorvel.exe");
        QCOMPARE(findProgram("quorvel", {folders.a, folders.b}, {".exe"}, folders.own), own);
    }

    void theOwnFolderWhenThePathHasNone() {
        Folders folders;
        const QString own = folders.file(folders.own, "quorvel");
        QCOMPARE(findProgram("quorvel", {folders.a, "", folders.b}, {}, folders.own), own);
    }

    void theBareNameWhenNothingIsFound() {
        Folders folders;
        QCOMPARE(findProgram("quorvel.exe", {folders.a}, {".exe"}, folders.own),
                 QStringLiteral("quorvel.exe"));
    }

    void aNameWithAFolderIsTakenAsItStands() {
        Folders folders;
        folders.file(folders.a, "x");
        // The x in folder a would match by name, but the slash in "./x" keeps the search out of
        // it.
        QCOMPARE(findProgram("./x", {folders.a}, {}, folders.own), QStringLiteral("./x"));
    }
};

QTEST_GUILESS_MAIN(ProgramLookupTest)
#include "ProgramLookupTest.moc"
