// What the program hands to the desktop's browser, caught before it leaves:
// a test sees every address opened, and no browser starts.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testkit {

// Catches the schemes given for as long as it lives.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                      QStringLiteral("file"), QStringLiteral("javascript"),
                                                      QStringLiteral("ftp"), QStringLiteral("mailto"),
                                                      QStringLiteral("data")});
    ~UrlCatcher() override;
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    QStringList m_schemes;
};

} // namespace testkit
