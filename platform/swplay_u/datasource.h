// What a player of Baidu's SDK plays from.
#pragma once

#include "swplay_global.h"

class SWPLAY_EXPORT DataSource
{
public:
    virtual ~DataSource();

protected:
    DataSource() = default;
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;
};
