#include "zelrequesttypes.h"

namespace {

struct Row
{
    int type;
    const char *name;
    const char *path;
};

constexpr Row kRows[] = {
#define ZEL_REQUEST_ROW(name, number, verb, path) {number, #name, path},
    ZEL_REQUEST_TYPES(ZEL_REQUEST_ROW)
#undef ZEL_REQUEST_ROW
};

const Row *findRow(int type)
{
    for (const Row &row : kRows) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

} // namespace

QString ZELRequest::path(int type)
{
    const Row *row = findRow(type);
    return row ? QString::fromLatin1(row->path) : QString();
}

QString ZELRequest::name(int type)
{
    const Row *row = findRow(type);
    return row ? QString::fromLatin1(row->name) : QString();
}
