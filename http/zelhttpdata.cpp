#include "zelhttpdata.h"

namespace ZELHttpData {

void registerMetaTypes()
{
    qRegisterMetaType<ZELHttpData::request_param>("ZELHttpData::request_param");
    qRegisterMetaType<ZELHttpData::request_result>("ZELHttpData::request_result");
}

} // namespace ZELHttpData
