// Export macro of the logic library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZELLOGIC_LIBRARY)
#define ZELLOGIC_EXPORT Q_DECL_EXPORT
#else
#define ZELLOGIC_EXPORT Q_DECL_IMPORT
#endif
