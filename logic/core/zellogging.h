// The logging categories of the logic library; it writes through nothing
// else. Warnings are for failures only. Routine starts, timings and
// per-event lines are debug output, off by default: turn a category on with
// QT_LOGGING_RULES, for example "zel.model.debug=true".
#pragma once

#include <QLoggingCategory>

// Configuration files and the saved login ("zel.config").
Q_DECLARE_LOGGING_CATEGORY(lcZelConfig)
// Server API callers ("zel.api").
Q_DECLARE_LOGGING_CATEGORY(lcZelApi)
// Device and group-device models, screenshot downloads ("zel.model").
Q_DECLARE_LOGGING_CATEGORY(lcDeviceModel)
// Control objects, the Baidu listener and the player destroyers ("zel.phonecontrol").
Q_DECLARE_LOGGING_CATEGORY(lcPhoneControl)
// One line per touch and key ("zel.phonecontrol.input"): far too many for
// any default output, and they carry what the user types.
Q_DECLARE_LOGGING_CATEGORY(lcPhoneInput)
