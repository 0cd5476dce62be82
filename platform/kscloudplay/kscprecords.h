// Records passed to and from the maker's streaming SDK, laid out byte for byte
// as the SDK expects them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kscp {

enum CloudPlayerType : int {
    CloudPlayerTypeDefault = 0,
};

struct CloudAccessInfo
{
    char accessKeyId[256] = {};
    char reserved[256] = {};
};

struct CloudPlayParams
{
    char packageName[256] = {};
    char account[256] = {};
    char accountToken[256] = {};
    char reserved[256] = {};
    char phoneToken[256] = {};
    char phoneId[256] = {};
    bool autoReconnect = true;
    int32_t streamLevel = 1;
    int32_t latencyMs = 1000;
    float quality = 0.5f;
};

struct CloudVideoFrame
{
    int64_t timestampMs = 0;
    uint8_t *data = nullptr; // 32-bit ARGB, rows of width * 4 bytes
    int32_t width = 0;
    int32_t height = 0;
};

struct SceneScreenShotData
{
    uint8_t *data = nullptr; // the encoded image
    int32_t length = 0;
    int32_t isJpeg = 0;      // non-zero JPEG, zero PNG
};

struct SceneResolution
{
    int32_t width = 0;
    int32_t height = 0;
};

struct SceneDataResolutions
{
    int32_t count = 0;
    int32_t current = 0;
    SceneResolution items[8];
};

static_assert(sizeof(CloudAccessInfo) == 512, "CloudAccessInfo layout");
static_assert(sizeof(CloudPlayParams) == 1552 && offsetof(CloudPlayParams, phoneToken) == 1024
                  && offsetof(CloudPlayParams, phoneId) == 1280 && offsetof(CloudPlayParams, autoReconnect) == 1536
                  && offsetof(CloudPlayParams, streamLevel) == 1540 && offsetof(CloudPlayParams, latencyMs) == 1544
                  && offsetof(CloudPlayParams, quality) == 1548,
              "CloudPlayParams layout");
static_assert(offsetof(CloudVideoFrame, data) == 8 && offsetof(CloudVideoFrame, width) == 16
                  && offsetof(CloudVideoFrame, height) == 20,
              "CloudVideoFrame layout");
static_assert(offsetof(SceneScreenShotData, length) == 8 && offsetof(SceneScreenShotData, isJpeg) == 12,
              "SceneScreenShotData layout");

} // namespace kscp
