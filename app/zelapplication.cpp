#include "zelapplication.h"

#include "kscloudplay.h"
#include "swruntime.h"
#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldpitool.h"
#include "zellogicthreadpool.h"
#include "zelobject.h"
#include "zelstylesheet.h"
#include "zelusermodel.h"
#include "zelwebsession.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

ZELApplication::ZELApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

void setProgramNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorrin"));
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
}

void initFont(ZELApplication &app)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("source/font/AlibabaPuHuiTi-3-55-Regular.ttf"));
    if (id < 0)
        return;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return;
    QFont font(families.first());
    font.setPixelSize(scaled(14));
    app.setFont(font);
}

void initApp(ZELApplication &app)
{
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (QDir::currentPath() + QLatin1String("/baiduyun")).toLocal8Bit().constData());
    ZELDpiTool::initScale();
    initFont(app);
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initAutoLogin();
    zelweb::applySystemProxy();
    // The controller's own group API caller moves itself to a logic thread.
    ZELLogicThreadPool::instance()->init();
    ZELObject::instance()->init();
}

void unInitApp(ZELApplication &)
{
    ZELObject::instance()->releaseMainWid();
    ZELObject::instance()->unInit();
    ZELLogicThreadPool::instance()->unInit();
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
}

int runApp(ZELApplication &app)
{
    initApp(app);
    ZELObject *controller = ZELObject::instance();
    int result = 0;
    if (ZELUserModel::Instance()->isAutoLogin() || controller->showLogin()) {
        controller->showMain();
        setMainWidget(controller->getMainWid());
        app.setStyleSheet(applicationStyleSheet());
        result = app.exec();
    }
    unInitApp(app);
    return result;
}
