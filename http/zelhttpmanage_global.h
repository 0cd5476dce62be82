// Export macro of the HTTP request library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZELHTTPMANAGE_LIBRARY)
#define ZELHTTPMANAGE_EXPORT Q_DECL_EXPORT
#else
#define ZELHTTPMANAGE_EXPORT Q_DECL_IMPORT
#endif
