/*
 * Derives a claim's name from a hash of the folder's path.
 */
#include "app/WindowClaim.h"

#include <QCryptographicHash>
#include <QDir>

namespace zelvar::gui {

QString WindowClaim::nameFor(const QString& stateFolder) {
    // canonicalPath is empty for a folder that does not exist; the path as given is hashed then.
    const QString canonical = QDir(stateFolder).canonicalPath();
    const QByteArray digest = QCryptographicHash::hash(
        (canonical.isEmpty() ? stateFolder : canonical).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("window-") + QString::fromLatin1(digest.toHex().left(32));
}

}  // namespace zelvar::gui
