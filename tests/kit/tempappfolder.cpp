#include "tempappfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace testkit {

namespace {
const char *const kVars[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
}

TempAppFolder::TempAppFolder()
{
    m_oldCwd = QDir::currentPath();
    for (const char *name : kVars) {
        m_oldEnv.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        const QString dir = m_dir.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(dir);
        qputenv(name, QFile::encodeName(dir));
    }
    QDir().mkpath(workingDir());
    QDir::setCurrent(workingDir());
}

TempAppFolder::~TempAppFolder()
{
    QDir::setCurrent(m_oldCwd);
    for (const auto &var : m_oldEnv) {
        if (var.second.isNull())
            qunsetenv(var.first.constData());
        else
            qputenv(var.first.constData(), var.second);
    }
}

QString TempAppFolder::workingDir() const
{
    return m_dir.filePath(QStringLiteral("work"));
}

QString TempAppFolder::appDataDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace testkit
