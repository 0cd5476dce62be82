// Qt runs no cleanup() after a failed init(), so each init() of the programs
// below first ends the row a failed init() left behind. Each program runs two
// of its rows with its first init() made to fail (ZEL_FAIL_FIRST_INIT): that
// row fails, and the next one passes, with nothing of the first in its way.
// The device model's test control factory a failed row leaves goes without
// taking the next row's factory along.
#include "apifixture.h"
#include "modelfixture.h"
#include "tempappfolder.h"
#include "testcontrol.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zellogicthreadpool.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <memory>

class TstRowAfterFailedInit : public QObject
{
    Q_OBJECT

private slots:
    void nextRowPasses_data();
    void nextRowPasses();
    void replacedFactoryLeavesItsSuccessorInPlace();
};

void TstRowAfterFailedInit::nextRowPasses_data()
{
    QTest::addColumn<QString>("area"); // the program's folder under tests/
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("passing"); // a row that uses the phones' control objects
    QTest::newRow("tst_phoneplayer") << "player" << "TstPhonePlayer::beforeAndWithoutAStream"
                                     << "TstPhonePlayer::framesShowOnlyWhileConnected";
    QTest::newRow("tst_imagelabel") << "player" << "TstImageLabel::nothingWithoutPhoneId"
                                    << "TstImageLabel::keysAndTextOfItsOwn";
    QTest::newRow("tst_devicemodelinput") << "model" << "TstDeviceModelInput::longFormOfAnEmptyTextSendsNothing"
                                          << "TstDeviceModelInput::ratioReachesEveryControlObjectOnce";
    QTest::newRow("tst_devicemodelplay") << "model" << "TstDeviceModelPlay::playingAPhoneWithoutControlObjectDoesNothing"
                                         << "TstDeviceModelPlay::askingForTheControlObjectRestartsNothing";
    QTest::newRow("tst_syncpage") << "sync" << "TstSyncPage::mainTileNameIsPlainText"
                                  << "TstSyncPage::mainTileShowsARunningStreamAtOnce";
    QTest::newRow("tst_devicepage") << "devicepage" << "TstDevicePage::serchHintIsLighterThanTypedText"
                                    << "TstDevicePage::selectAllAndTheSelectMenuDriveTheCounters";
}

void TstRowAfterFailedInit::nextRowPasses()
{
    QFETCH(QString, area);
    QFETCH(QString, failing);
    QFETCH(QString, passing);
    auto function = [](const QString &row) { return row.section(QLatin1String("::"), 1); };

    QProcess program;
    // Where CTest runs it, beside the build's copy of the resources.
    program.setWorkingDirectory(QStringLiteral(ZEL_TESTS_BUILD_DIR "/") + area);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEL_FAIL_FIRST_INIT"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(QTest::currentDataTag()),
                  {function(failing), function(passing)});
    // A program under ThreadSanitizer on a loaded machine takes minutes.
    QVERIFY2(program.waitForFinished(600000), qPrintable(program.errorString()));
    const QString out = QString::fromLocal8Bit(program.readAll());
    const auto report = [&out](const char *what) { return QByteArray(what) + "\n" + out.right(4000).toLocal8Bit(); };

    QVERIFY2(program.exitStatus() == QProcess::NormalExit, report("the program crashed").constData());
    QVERIFY2(out.contains(QStringLiteral("FAIL!  : %1()").arg(failing)), report("the first row did not fail").constData());
    QVERIFY2(out.contains(QStringLiteral("PASS   : %1()").arg(passing)), report("the next row did not pass").constData());
    QCOMPARE(program.exitCode(), 1); // the made-up failure alone
}

void TstRowAfterFailedInit::replacedFactoryLeavesItsSuccessorInPlace()
{
    // Made here, after the programs above ran in this process's own environment.
    testkit::TempAppFolder folder;
    QVERIFY(folder.isValid());
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initUserConfig(QStringLiteral("tester"));
    apitest::storePhones({{"a1", 1}});
    ZELDeviceModel *model = ZELDeviceModel::instance();

    // As an init() replaces the factory of a row whose init() failed.
    auto left = std::make_unique<modeltest::TestControlFactory>();
    modeltest::TestControlFactory current;
    left.reset();
    QVERIFY(model->getControl("a1"));
    QVERIFY(current.control("a1"));

    model->destory();
    apitest::Environment::clearModels();
    apitest::freeReleasedControls();
}

QTEST_MAIN(TstRowAfterFailedInit)
#include "tst_rowafterfailedinit.moc"
