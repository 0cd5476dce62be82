// The local demo's service: the test kit's fake service, seeded with one
// account a person can sign in with, on a free port of 127.0.0.1. It prints
// its address as the line "ZEL_DEMO_SERVICE <base URL>" once it listens, so
// tools/run-client.sh can point the client at it, and runs until it is
// stopped (or, with --exit-with-parent, until the process that started it is
// gone).
#include "fakeservice.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// The demo account. The token stays the same across runs, so a login the
// client saved in an earlier run still works.
const char kAccount[] = "demo";
const char kPassword[] = "demo1234";
const char kToken[] = "demo-account-token-5c1e8a";
constexpr qint64 kUid = 100234;

// An upgrade to offer, for a look at the upgrade box: ZEL_DEMO_UPGRADE set to
// "forced" or "optional" makes the version check answer with a newer version
// whose text runs over ZEL_DEMO_UPGRADE_LINES short lines (51 unless set).
// The installer's address is one the service does not serve, so an accepted
// upgrade ends on the failure page.
constexpr int kDefaultUpgradeLines = 51;

void offerUpgrade(testkit::FakeService &service)
{
    const QByteArray kind = qgetenv("ZEL_DEMO_UPGRADE");
    const int status = kind == "forced" ? 1 : kind == "optional" ? 2 : 0;
    if (status == 0) {
        service.setUpgradeInfo(0, QString(), QString());
        return;
    }
    bool ok = false;
    int count = qEnvironmentVariableIntValue("ZEL_DEMO_UPGRADE_LINES", &ok);
    if (!ok || count < 1)
        count = kDefaultUpgradeLines;
    QStringList lines{QStringLiteral("2.0.0 更新内容：")};
    for (int i = 1; i < count; ++i)
        lines << QStringLiteral("%1. 修复已知问题，提升稳定性").arg(i);
    service.setUpgradeInfo(status, service.baseUrl() + QStringLiteral("/download/zelInstall.exe"),
                           lines.join(QLatin1Char('\n')));
}

// The fake service keeps a journal of every request for tests; the demo
// never reads it, so it is emptied often enough to stay small.
constexpr int kJournalClearMs = 5000;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool exitWithParent = app.arguments().contains(QStringLiteral("--exit-with-parent"));

    testkit::FakeService service;
    if (!service.start()) {
        std::fprintf(stderr, "The demo service cannot listen on 127.0.0.1.\n");
        return 1;
    }
    service.loadSampleAccount();
    service.addAccount(QString::fromLatin1(kAccount), QString::fromLatin1(kPassword), kUid,
                       QString::fromLatin1(kToken));
    service.setRequiredToken(QString::fromLatin1(kToken));
    service.setCustomerServiceUrl(QStringLiteral("https://www.example.com/"));
    offerUpgrade(service);

    QTimer journal;
    QObject::connect(&journal, &QTimer::timeout, [&service] { service.clearRequests(); });
    journal.start(kJournalClearMs);

    const pid_t parent = getppid();
    QTimer parentWatch;
    if (exitWithParent) {
        QObject::connect(&parentWatch, &QTimer::timeout, [parent] {
            if (getppid() != parent)
                QCoreApplication::quit();
        });
        parentWatch.start(500);
    }

    QTextStream out(stdout);
    out << "ZEL_DEMO_SERVICE " << service.baseUrl() << '\n'
        << "Account: " << kAccount << "  password: " << kPassword << '\n';
    out.flush();
    return app.exec();
}
