// Process-wide set-up of the maker's streaming SDK and its token maker.
#pragma once

#include "kscloudplay_global.h"

extern "C" {

// Once before any stream; logDir is where the SDK would write its logs.
KSCLOUDPLAY_EXPORT int KSCLOUD_ENV_Init(const char *logDir);
// Once at exit, after every player and data source is gone.
KSCLOUDPLAY_EXPORT int KSCLOUD_ENV_Deinit();
// Signs text with key into out (zero-terminated); 0 on success, and out holds
// an empty text on failure.
KSCLOUDPLAY_EXPORT int KSCLOUD_ENV_GenerateToken(const char *text, const char *key, char out[256]);
}
