// Export macro of the stand-in for Baidu's cloud-phone SDK.
#pragma once

#if defined(_WIN32)
#if defined(SWPLAY_LIBRARY)
#define SWPLAY_EXPORT __declspec(dllexport)
#else
#define SWPLAY_EXPORT __declspec(dllimport)
#endif
#else
#define SWPLAY_EXPORT __attribute__((visibility("default")))
#endif
