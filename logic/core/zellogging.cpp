#include "zellogging.h"

Q_LOGGING_CATEGORY(lcZelConfig, "zel.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcZelApi, "zel.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDeviceModel, "zel.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPhoneControl, "zel.phonecontrol", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPhoneInput, "zel.phonecontrol.input", QtWarningMsg)
