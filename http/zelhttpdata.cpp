#include "zelhttpdata.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslError>

namespace ZELHttpData {

void registerMetaTypes()
{
    qRegisterMetaType<ZELHttpData::request_param>("ZELHttpData::request_param");
    qRegisterMetaType<ZELHttpData::request_result>("ZELHttpData::request_result");
    // Each exchange's QNetworkAccessManager registers these on its pool
    // thread. A container type's first registration also registers its
    // conversion, which is not atomic: two pool threads starting the first
    // exchanges at once both made it, and Qt warned "Type conversion already
    // registered". Registered here once, before any exchange, so the pool
    // threads find them.
    qRegisterMetaType<QList<QSslError>>();
    qRegisterMetaType<QList<QPair<QByteArray, QByteArray>>>();
}

} // namespace ZELHttpData
