// The entry of pelmora: one copy at a time, then the application object and
// runApp. The web engine keeps its security checks: the local pages reach the
// service through the views' own setting for local content, so the program
// passes no switch that would lift them; its one switch restores the older
// cookie rules, so the login cookie goes with the local pages' requests.
#include "logicstruct.h"
#include "zelapplication.h"
#include "zelsingleinstance.h"
#include "zelwebengineswitches.h"

#include <QIcon>

namespace {

// The program guards on its one fixed key, so no second copy ever runs over
// the same settings files. The build that the tests start (tests/program)
// takes the key of each run from ZEL_SINGLE_INSTANCE_KEY, so suites that run
// side by side never share one; the shipped program reads no variable.
QString instanceKey()
{
#ifdef ZEL_INSTANCE_KEY_FROM_ENVIRONMENT
    const QString key = qEnvironmentVariable("ZEL_SINGLE_INSTANCE_KEY");
    if (!key.isEmpty())
        return key;
#endif
    return QString::fromLatin1(ZELSingleInstance::kDefaultKey);
}

} // namespace

int main(int argc, char *argv[])
{
    ZELSingleInstance guard(instanceKey());
    if (!guard.acquire())
        return 1;

    // The web engine shares its OpenGL contexts with the widgets; this must
    // precede the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    setProgramNames();
    zelweb::addEngineSwitches(argc, argv);
    int result = 0;
    {
        ZELApplication app(argc, argv);
        app.setWindowIcon(QIcon(QStringLiteral("source/icon.ico")));
        LogicStruct::registerMetaTypes();
#ifdef ZEL_DEVELOPMENT_BUILD
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "9223");
#endif
        result = runApp(app);
    }
    return result;
}
