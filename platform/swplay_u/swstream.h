// Turns the events and frames of a simulated stream into the callbacks of
// Baidu's SDK, each through the gate of the object it goes to, and records
// each in the journal.
#pragma once

#include "streamendpoint.h"

#include <QVariantList>

#include <memory>

class SwDisplayState;
class SwSourceState;

class SwStream final : public standin::StreamEndpoint
{
public:
    SwStream(std::shared_ptr<SwSourceState> source, std::shared_ptr<SwDisplayState> display, const QString &phone);

    void connected() override;
    void reconnecting(int attempt) override;
    void disconnected(const QString &code, const QString &reason) override;
    void failed(const QString &code, const QString &reason) override;
    void clipboard(const QString &text) override;
    void imeChanged(bool shown) override;
    void orientationChanged(bool landscape) override;
    void screenCapture(const QByteArray &encoded, bool jpeg) override;
    void tokenRefresh() override;
    void transparentMessage(const QString &message) override;
    bool presentFrame(standin::PhoneScreen &screen, quint32 counter, int fps, const standin::PhoneState &state,
                      const QSize &phoneScreen) override;

private:
    void note(const char *name, const QVariantList &args = {}) const;

    const std::shared_ptr<SwSourceState> m_source;
    const std::shared_ptr<SwDisplayState> m_display;
    const QString m_phone;
    bool m_sizeAnnounced = false; // render thread
};
