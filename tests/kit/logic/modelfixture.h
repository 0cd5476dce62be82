// Phone and group records made in a test, and a way to put them into the
// group-device model without a server.
#pragma once

#include "logicstruct.h"

#include <QString>

#include <initializer_list>
#include <list>
#include <map>

namespace apitest {

struct PhoneSpec
{
    QString cid;
    qint64 group = 1;
    int dmsstatus = 0;
    int cloudDeviceStatus = 1;
    int deviceStatus = 0;
    QString romType = QStringLiteral("A10-V3-arm64");
};

// A parsed-looking record: every field set, the server id derived from the cid.
LogicStruct::device_node makePhone(const PhoneSpec &spec);
LogicStruct::device_group makeGroup(qint64 id, int sorting, int num = 0);

// Replaces the group-device model's phones with these, grouped by their group.
void storePhones(std::initializer_list<PhoneSpec> phones);
void storePhones(const std::list<LogicStruct::device_node> &phones);

} // namespace apitest
