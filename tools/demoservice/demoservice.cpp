// The local demo's service: the test kit's fake service, seeded with one
// account a person can sign in with, on a free port of 127.0.0.1. It prints
// its address as the line "ZEL_DEMO_SERVICE <base URL>" once it listens, so
// tools/run-client.sh can point the client at it, and runs until it is
// stopped (or, with --exit-with-parent, until the process that started it is
// gone).
#include "fakeservice.h"

#include <QCoreApplication>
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
    service.setUpgradeInfo(0, QString(), QString());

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
