// The connection side of a stream of Baidu's SDK: the login and play
// parameters of one phone, its listener, and the input that goes to it.
#pragma once

#include "datasource.h"
#include "swplay_global.h"
#include "touchinput.h"

#include <memory>

class SWDataSourceListener;
class SwSourceState;

class SWPLAY_EXPORT SWDataSource : public DataSource, public TouchInput
{
public:
    // playerId: SWPlayer::getId of the player that will play this source.
    SWDataSource(unsigned playerId, SWDataSourceListener *listener);
    ~SWDataSource() override;

    int setLoginParams(const char *controlIp, unsigned short controlPort, int userId, const char *sessionId,
                       const char *padCode, int flags);
    int setBusinessType(int type);
    int setPlayParams(const char *extra, int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8, int v9,
                      int v10, int v11, int v12);
    // action 1 pressed, 2 released, 3 clicked; code a Linux input-event code.
    int sendKeyEvent(int action, int code);
    int sendInputString(const char *text, int length);
    // Puts text on the phone's clipboard.
    int copyToRemote(const char *text, int length);
    int OnTouchEvent(int action, int count, int *xs, int *ys, float *pressures) override;
    // Ends the stream; the listener hears nothing more once this returns
    // (except from a callback running on the calling thread itself).
    int stop();

private:
    friend class SWPlayer;
    std::shared_ptr<SwSourceState> m_state;
};
