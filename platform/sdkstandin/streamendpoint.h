// What a simulated stream talks to: each SDK stand-in turns these events into
// its own callbacks, behind its own callback gates. Event methods run on the
// stream's event thread, presentFrame on its render thread.
#pragma once

#include "sdkstandin_global.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace standin {

class PhoneScreen;
class PhoneState;

class SDKSTANDIN_EXPORT StreamEndpoint
{
public:
    virtual ~StreamEndpoint();

    virtual void connected() = 0;
    virtual void reconnecting(int attempt) = 0;
    virtual void disconnected(const QString &code, const QString &reason) = 0;
    virtual void failed(const QString &code, const QString &reason) = 0;
    virtual void clipboard(const QString &text) = 0;
    virtual void imeChanged(bool shown) = 0;
    virtual void orientationChanged(bool landscape) = 0;
    virtual void screenCapture(const QByteArray &encoded, bool jpeg) = 0;
    virtual void tokenRefresh() = 0;
    virtual void transparentMessage(const QString &message) = 0;

    // Draws frame number counter with screen into the display's buffers and
    // announces it; false when no display takes frames.
    virtual bool presentFrame(PhoneScreen &screen, quint32 counter, int fps, const PhoneState &state,
                              const QSize &phoneScreen) = 0;
};

} // namespace standin
