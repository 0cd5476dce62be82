#include "ksreserved.h"

#include "engine.h"

namespace kscp {

int reservedCalled(const char *name, const QString &phone, const void *object)
{
    standin::Engine &engine = standin::Engine::instance();
    engine.call(standin::Sdk::Kscp, name, phone, object);
    engine.violation(QStringLiteral("%1 was called: the client's header places the operations elsewhere")
                         .arg(QLatin1String(name)));
    return -1;
}

} // namespace kscp
