// Export macro of the stand-in for the maker's streaming SDK.
#pragma once

#if defined(_WIN32)
#if defined(KSCLOUDPLAY_LIBRARY)
#define KSCLOUDPLAY_EXPORT __declspec(dllexport)
#else
#define KSCLOUDPLAY_EXPORT __declspec(dllimport)
#endif
#else
#define KSCLOUDPLAY_EXPORT __attribute__((visibility("default")))
#endif
