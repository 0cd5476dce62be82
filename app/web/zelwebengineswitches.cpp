#include "zelwebengineswitches.h"

#include <QByteArray>
#include <QList>

#include <list>
#include <vector>

namespace zelweb {

namespace {

const QString kDisableFeatures = QStringLiteral("--disable-features=");
const QString kOlderCookieRules = QStringLiteral("SameSiteByDefaultCookies");

} // namespace

QStringList withEngineSwitches(QStringList arguments)
{
    for (int i = arguments.size() - 1; i >= 0; --i) {
        if (!arguments.at(i).startsWith(kDisableFeatures))
            continue;
        const QStringList features = arguments.at(i).mid(kDisableFeatures.size()).split(QLatin1Char(','));
        if (!features.contains(kOlderCookieRules))
            arguments[i] = kDisableFeatures + (features + QStringList{kOlderCookieRules}).join(QLatin1Char(','));
        return arguments;
    }
    arguments.append(kDisableFeatures + kOlderCookieRules);
    return arguments;
}

void addEngineSwitches(int &argc, char **&argv)
{
    static const char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    if (qEnvironmentVariableIsSet(kFlagsVariable)) {
        const QStringList flags =
            QString::fromLocal8Bit(qgetenv(kFlagsVariable)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qputenv(kFlagsVariable, withEngineSwitches(flags).join(QLatin1Char(' ')).toLocal8Bit());
        return;
    }

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The application object keeps pointers into argv for its whole life.
    struct Kept
    {
        QList<QByteArray> bytes;
        std::vector<char *> pointers;
    };
    static std::list<Kept> kept;
    Kept &copy = kept.emplace_back();
    for (const QString &argument : withEngineSwitches(arguments))
        copy.bytes.append(argument.toLocal8Bit());
    for (QByteArray &argument : copy.bytes)
        copy.pointers.push_back(argument.data());
    argc = int(copy.pointers.size());
    copy.pointers.push_back(nullptr);
    argv = copy.pointers.data();
}

} // namespace zelweb
