// The installer download against a TLS test server: what arrives is what was
// served, with its signature; every way a transfer can go wrong ends in one
// failure report and no file left behind; redirects are followed only over
// https and only ten deep; a stalled transfer ends after its time limit.
#include "downloadfilehttps.h"
#include "loopbackserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using testkit::LoopbackServer;
using testkit::ScriptedReply;

namespace {

const QByteArray kSignature = QByteArray(256, '\x5a');

QByteArray installerBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b(700 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(20261214);
        for (char &c : b)
            c = char(generator.generate() & 0xff);
        return b;
    }();
    return bytes;
}

ScriptedReply binary(const QByteArray &body, int status = 200)
{
    ScriptedReply r = ScriptedReply::text(body, status);
    r.headers = {qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))};
    return r;
}

int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class TstDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installerAndSignatureArrive_data();
    void installerAndSignatureArrive();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void untrustedCertificateFails();
    void stalledTransferEndsAfterItsTime();
    void progressIsReported();
    void progressComesOnlyFromTheInstallersOwnReply_data();
    void progressComesOnlyFromTheInstallersOwnReply();
    void abandonedDownloadLeavesNoFile();

private:
    // Runs one download of `url` and waits for its single report.
    bool download(const QString &url, bool *succeeded, DownLoadFileHttps **out = nullptr);
    QString target() const { return m_dir->path() + QStringLiteral("/zel/install"); }

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<LoopbackServer> m_plain;
    std::unique_ptr<testkit::ScopedTrustedTestCa> m_trust;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DownLoadFileHttps> m_download;
};

void TstDownload::initTestCase()
{
    m_server = std::make_unique<LoopbackServer>(LoopbackServer::Transport::Tls);
    QVERIFY(m_server->start());
    m_plain = std::make_unique<LoopbackServer>();
    QVERIFY(m_plain->start());
}

void TstDownload::init()
{
    m_trust = std::make_unique<testkit::ScopedTrustedTestCa>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_server->clearRequests();
    m_server->setHandler(nullptr);
    m_server->setReply("GET", "/files/zelInstall.exe", binary(installerBytes()));
    m_server->setReply("GET", "/files/zelInstall.exe.sig", binary(kSignature));
    m_plain->setReply("GET", "/files/zelInstall.exe", binary(installerBytes()));
    DownLoadFileHttps::setStallTimeoutMs(30000);
}

void TstDownload::cleanup()
{
    m_download.reset();
    m_trust.reset();
}

bool TstDownload::download(const QString &url, bool *succeeded, DownLoadFileHttps **out)
{
    m_download = std::make_unique<DownLoadFileHttps>(url, target());
    QSignalSpy finished(m_download.get(), &DownLoadFileHttps::sigDownloadFinished);
    m_download->beginDownload();
    if (!finished.isEmpty() || finished.wait(20000)) {
        QTest::qWait(50); // a second report would come now
        *succeeded = finished.at(0).at(0).toBool();
        if (out)
            *out = m_download.get();
        return finished.size() == 1 && finished.at(0).at(1).toString() == target() + QStringLiteral("/zelInstall.exe");
    }
    return false;
}

void TstDownload::installerAndSignatureArrive_data()
{
    QTest::addColumn<QString>("path"); // first address, on the TLS server; its ".sig" is redirected too
    QTest::addColumn<int>("redirects");

    QTest::newRow("direct") << "/files/zelInstall.exe?v=2" << 0;
    QTest::newRow("relative redirect") << "/go/latest?v=2" << 1;
    QTest::newRow("ten redirects") << "/hop/1?v=2" << 10;
}

void TstDownload::installerAndSignatureArrive()
{
    QFETCH(QString, path);
    QFETCH(int, redirects);
    m_server->setReply("GET", "/go/latest", ScriptedReply::redirect("../files/zelInstall.exe"));
    for (int i = 1; i <= 10; ++i) {
        const QByteArray next = i < 10 ? "/hop/" + QByteArray::number(i + 1) : QByteArray("/files/zelInstall.exe");
        m_server->setReply("GET", "/hop/" + QByteArray::number(i), ScriptedReply::redirect(next, i % 2 ? 302 : 301));
    }
    const QByteArray firstPath = QUrl(m_server->url(path)).path().toUtf8();
    if (redirects > 0)
        m_server->setReply("GET", firstPath + ".sig", ScriptedReply::redirect("/files/zelInstall.exe.sig", 307));
    // An older installer is replaced, not appended to.
    QDir().mkpath(target());
    QFile old(target() + QStringLiteral("/zelInstall.exe"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(2 * 1024 * 1024, 'o'));
    old.close();

    bool ok = false;
    DownLoadFileHttps *download = nullptr;
    QVERIFY(this->download(m_server->url(path), &ok, &download));
    QVERIFY2(ok, qPrintable(download->errorString()));
    QFile file(download->resultPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == installerBytes());
    QCOMPARE(download->signature(), kSignature);
    QCOMPARE(modeOf(download->resultPath()), 0600);
    QCOMPARE(modeOf(target()), 0700);

    // The signature is asked at the first address with ".sig" added, query kept.
    bool askedForSignature = false;
    for (const auto &request : m_server->requests())
        askedForSignature |= request.path == firstPath + ".sig" && request.rawQuery == "v=2";
    QVERIFY(askedForSignature);
    QCOMPARE(m_server->requestCount(), redirects + 1 + (redirects > 0 ? 2 : 1));
}

void TstDownload::failureLeavesNoFile_data()
{
    QTest::addColumn<QString>("url"); // %1: the TLS server, %2: the plain server
    QTest::addColumn<QString>("setup");

    QTest::newRow("404") << "%1/missing/zelInstall.exe" << "";
    QTest::newRow("dropped connection") << "%1/files/zelInstall.exe" << "drop";
    QTest::newRow("http address") << "%2/files/zelInstall.exe" << "";
    QTest::newRow("redirect to http") << "%1/down" << "to http";
    QTest::newRow("eleven redirects") << "%1/hop/1" << "eleven";
    QTest::newRow("redirect without address") << "%1/down" << "no location";
    QTest::newRow("304") << "%1/down" << "304";
    QTest::newRow("500") << "%1/down" << "500";
    QTest::newRow("no signature") << "%1/files/zelInstall.exe" << "no signature";
    QTest::newRow("empty signature") << "%1/files/zelInstall.exe" << "empty signature";
    QTest::newRow("oversized signature") << "%1/files/zelInstall.exe" << "big signature";
    QTest::newRow("empty address") << "" << "";
    QTest::newRow("not an address") << "http://" << "";
}

void TstDownload::failureLeavesNoFile()
{
    QFETCH(QString, url);
    QFETCH(QString, setup);
    if (setup == QLatin1String("drop")) {
        m_server->setReply("GET", "/files/zelInstall.exe", ScriptedReply::closeWithoutReply());
    } else if (setup == QLatin1String("to http")) {
        m_server->setReply("GET", "/down", ScriptedReply::redirect(m_plain->url(QStringLiteral("/files/zelInstall.exe")).toUtf8()));
    } else if (setup == QLatin1String("eleven")) {
        for (int i = 1; i <= 11; ++i) {
            const QByteArray next = i < 11 ? "/hop/" + QByteArray::number(i + 1) : QByteArray("/files/zelInstall.exe");
            m_server->setReply("GET", "/hop/" + QByteArray::number(i), ScriptedReply::redirect(next));
        }
    } else if (setup == QLatin1String("no location")) {
        m_server->setReply("GET", "/down", ScriptedReply::text("moved", 302));
    } else if (setup == QLatin1String("304")) {
        m_server->setReply("GET", "/down", ScriptedReply::text("", 304));
    } else if (setup == QLatin1String("500")) {
        m_server->setReply("GET", "/down", ScriptedReply::text("oops", 500));
    } else if (setup == QLatin1String("no signature")) {
        m_server->setReply("GET", "/files/zelInstall.exe.sig", ScriptedReply::text("not found", 404));
    } else if (setup == QLatin1String("empty signature")) {
        m_server->setReply("GET", "/files/zelInstall.exe.sig", binary(QByteArray()));
    } else if (setup == QLatin1String("big signature")) {
        m_server->setReply("GET", "/files/zelInstall.exe.sig",
                           binary(QByteArray(DownLoadFileHttps::kMaxSignatureBytes + 1, 's')));
    }
    // A file from an earlier run goes too when a new download starts.
    QDir().mkpath(target());
    QFile old(target() + QStringLiteral("/zelInstall.exe"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older installer");
    old.close();
    // An address that is refused outright touches nothing on disk.
    const bool startsAtAll = url.startsWith(QLatin1String("%1"));

    bool ok = true;
    DownLoadFileHttps *download = nullptr;
    url.replace(QLatin1String("%1"), m_server->baseUrl()).replace(QLatin1String("%2"), m_plain->baseUrl());
    QVERIFY(this->download(url, &ok, &download));
    QVERIFY(!ok);
    QVERIFY(!download->errorString().isEmpty());
    QVERIFY(download->signature().isEmpty());
    if (startsAtAll)
        QVERIFY2(!QFile::exists(download->resultPath()), qPrintable(download->errorString()));
    QCOMPARE(m_plain->requestCount(), 0);
}

void TstDownload::untrustedCertificateFails()
{
    m_trust.reset();
    bool ok = true;
    DownLoadFileHttps *download = nullptr;
    QVERIFY(this->download(m_server->url(QStringLiteral("/files/zelInstall.exe")), &ok, &download));
    QVERIFY(!ok);
    QVERIFY(!QFile::exists(download->resultPath()));
}

void TstDownload::stalledTransferEndsAfterItsTime()
{
    DownLoadFileHttps::setStallTimeoutMs(300);
    m_server->setReply("GET", "/files/zelInstall.exe", ScriptedReply::partialThenStall(installerBytes()));
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    DownLoadFileHttps *download = nullptr;
    QVERIFY(this->download(m_server->url(QStringLiteral("/files/zelInstall.exe")), &ok, &download));
    QVERIFY(!ok);
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!QFile::exists(download->resultPath()));
}

void TstDownload::progressIsReported()
{
    m_download = std::make_unique<DownLoadFileHttps>(m_server->url(QStringLiteral("/files/zelInstall.exe")), target());
    QSignalSpy progress(m_download.get(), &DownLoadFileHttps::sigProgress);
    QSignalSpy finished(m_download.get(), &DownLoadFileHttps::sigDownloadFinished);
    QVERIFY(m_download->beginDownload());
    QVERIFY(finished.wait(20000));
    QVERIFY(!progress.isEmpty());
    const auto last = progress.last();
    QCOMPARE(last.at(0).toLongLong(), qlonglong(installerBytes().size()));
    QCOMPARE(last.at(1).toLongLong(), qlonglong(installerBytes().size()));
    QCOMPARE(last.at(2).toDouble(), 1.0);
    for (const auto &report : progress)
        QVERIFY(report.at(0).toLongLong() <= report.at(1).toLongLong());
}

void TstDownload::progressComesOnlyFromTheInstallersOwnReply_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("arrives");
    QTest::newRow("error page") << "/down" << false;
    QTest::newRow("redirect, then the installer") << "/go/latest" << true;
}

void TstDownload::progressComesOnlyFromTheInstallersOwnReply()
{
    QFETCH(QString, path);
    QFETCH(bool, arrives);
    m_server->setReply("GET", "/down", ScriptedReply::text(QByteArray(4096, 'x'), 500));
    m_server->setReply("GET", "/go/latest", ScriptedReply::redirect("../files/zelInstall.exe"));
    m_server->setReply("GET", "/go/latest.sig", ScriptedReply::redirect("/files/zelInstall.exe.sig", 307));
    m_download = std::make_unique<DownLoadFileHttps>(m_server->url(path), target());
    QSignalSpy progress(m_download.get(), &DownLoadFileHttps::sigProgress);
    QSignalSpy finished(m_download.get(), &DownLoadFileHttps::sigDownloadFinished);
    QVERIFY(m_download->beginDownload());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toBool(), arrives);
    QCOMPARE(progress.isEmpty(), !arrives);
    for (const auto &report : progress)
        QCOMPARE(report.at(1).toLongLong(), qlonglong(installerBytes().size()));
}

void TstDownload::abandonedDownloadLeavesNoFile()
{
    m_server->setReply("GET", "/files/zelInstall.exe", ScriptedReply::never());
    m_download = std::make_unique<DownLoadFileHttps>(m_server->url(QStringLiteral("/files/zelInstall.exe")), target());
    QSignalSpy finished(m_download.get(), &DownLoadFileHttps::sigDownloadFinished);
    QVERIFY(m_download->beginDownload());
    QTRY_COMPARE(m_server->inFlight(), 1);
    const QString path = m_download->resultPath();
    QVERIFY(QFile::exists(path));
    m_download.reset();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(finished.size(), 0);
}

QTEST_GUILESS_MAIN(TstDownload)
#include "tst_download.moc"
