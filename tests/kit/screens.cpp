#include "screens.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testkit {

QString screensDir()
{
    const QString dir = QStringLiteral(ZEL_SCREENS_DIR);
    QDir().mkpath(dir);
    return dir;
}

bool saveScreen(QWidget *w, const QString &name)
{
    if (!w)
        return false;
    return w->grab().save(QDir(screensDir()).filePath(name + QStringLiteral(".png")));
}

} // namespace testkit
