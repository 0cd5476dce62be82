#include "skinresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testkit {

QString resourcesDir()
{
    return QStringLiteral(ZEL_RESOURCES_DIR);
}

bool linkResourcesInto(const QString &dir)
{
    const QString link = QDir(dir).filePath(QStringLiteral("source"));
    const QFileInfo existing(link);
    if (existing.isSymLink() && existing.symLinkTarget() == resourcesDir())
        return true;
    if (existing.exists() || existing.isSymLink())
        return false;
    return QFile::link(resourcesDir(), link);
}

} // namespace testkit
