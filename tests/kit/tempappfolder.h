// Points the user's application-data folder (and the rest of the per-user
// folders) and the working directory at a fresh temporary folder for as long
// as it lives, then puts everything back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace testkit {

class TempAppFolder
{
public:
    TempAppFolder();
    ~TempAppFolder();
    Q_DISABLE_COPY(TempAppFolder)

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString workingDir() const;  // the current directory while this lives
    QString appDataDir() const;  // QStandardPaths' writable application data location

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QList<QPair<QByteArray, QByteArray>> m_oldEnv; // name, value ("" with isNull: unset)
};

} // namespace testkit
