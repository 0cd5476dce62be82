// Export macro of the simulated-phone library shared by both SDK stand-ins.
#pragma once

#include <QtCore/qglobal.h>

#if defined(SDKSTANDIN_LIBRARY)
#define SDKSTANDIN_EXPORT Q_DECL_EXPORT
#else
#define SDKSTANDIN_EXPORT Q_DECL_IMPORT
#endif
