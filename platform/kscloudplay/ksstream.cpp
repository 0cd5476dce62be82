#include "ksstream.h"

#include "ksclouddisplay.h"
#include "kssourcestate.h"

#include "engine.h"
#include "phonescreen.h"

#include <cstring>

namespace kscp {

using standin::Engine;
using standin::Sdk;

namespace {
constexpr int kRoundTripMs = 20; // what the simulated network reports after each connection
} // namespace

KsStream::KsStream(std::shared_ptr<KsSourceState> source, std::shared_ptr<KsCloudDisplay> display,
                   const QString &phone)
    : m_source(std::move(source)), m_display(std::move(display)), m_phone(phone)
{
}

void KsStream::note(const char *name, const QVariantList &args) const
{
    Engine::instance().callback(Sdk::Kscp, name, m_phone, m_source->owner(), args);
}

void KsStream::connected()
{
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        note("IKSCloudDataSourceCallback::OnConnected");
        cb->OnConnected();
        SceneDataResolutions list;
        list.count = 3;
        list.items[0] = {720, 1280};
        list.items[1] = {540, 960};
        list.items[2] = {360, 640};
        note("IKSCloudDataSourceCallback::OnGetResolutionsInfo", {list.count});
        cb->OnGetResolutionsInfo(&list);
        note("IKSCloudDataSourceCallback::OnNetworkQuality", {kRoundTripMs});
        cb->OnNetworkQuality(kRoundTripMs);
    });
}

void KsStream::reconnecting(int attempt)
{
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        note("IKSCloudDataSourceCallback::OnReconnectingWithReason", {attempt});
        cb->OnReconnectingWithReason(attempt, "connection lost");
    });
}

void KsStream::disconnected(const QString &code, const QString &reason)
{
    const QByteArray why = reason.toUtf8();
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        note("IKSCloudDataSourceCallback::OnDisconnectedWithReason", {code.toInt(), reason});
        cb->OnDisconnectedWithReason(code.toInt(), why.constData());
    });
}

void KsStream::failed(const QString &code, const QString &reason)
{
    const QByteArray codeText = code.toUtf8();
    const QByteArray why = reason.toUtf8();
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        note("IKSCloudDataSourceCallback::OnConnectFailed", {code, reason});
        cb->OnConnectFailed(codeText.constData(), why.constData());
    });
}

void KsStream::clipboard(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        note("IKSCloudDataSourceCallback::OnCopyFromRemote", {text, utf8.size()});
        cb->OnCopyFromRemote(utf8.constData(), utf8.size());
    });
}

void KsStream::imeChanged(bool shown)
{
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        if (shown) {
            note("IKSCloudDataSourceCallback::OnRemoteStartIM", {0.5, 0.8});
            cb->OnRemoteStartIM(0.5f, 0.8f);
        } else {
            note("IKSCloudDataSourceCallback::OnRemoteStopIM");
            cb->OnRemoteStopIM();
        }
    });
}

void KsStream::orientationChanged(bool landscape)
{
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        note("IKSCloudDataSourceCallback::OnRemoteOrientationChanged", {landscape ? 1 : 0});
        cb->OnRemoteOrientationChanged(landscape ? 1 : 0);
    });
}

void KsStream::screenCapture(const QByteArray &encoded, bool jpeg)
{
    QByteArray bytes = encoded; // the record points into a buffer of our own
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        SceneScreenShotData data;
        data.data = reinterpret_cast<uint8_t *>(bytes.data());
        data.length = bytes.size();
        data.isJpeg = jpeg ? 1 : 0;
        note("IKSCloudDataSourceCallback::OnGetScreenCapture", {bytes.size(), data.isJpeg});
        cb->OnGetScreenCapture(&data);
    });
}

void KsStream::tokenRefresh()
{
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        char token[256];
        std::memset(token, 0, sizeof token);
        long long timestamp = 0;
        const bool ok = cb->OnUpdatePhoneToken(token, &timestamp);
        token[sizeof token - 1] = 0;
        note("IKSCloudDataSourceCallback::OnUpdatePhoneToken", {ok, QString::fromUtf8(token), timestamp});
    });
}

void KsStream::transparentMessage(const QString &message)
{
    m_source->callbacks().call([&](IKSCloudDataSourceCallback *cb) {
        if (message.startsWith(QLatin1String("0x"))) {
            QByteArray data = QByteArray::fromHex(message.mid(2).toLatin1());
            note("IKSCloudDataSourceCallback::OnTransparentBinaryData", {data, data.size()});
            cb->OnTransparentBinaryData(reinterpret_cast<unsigned char *>(data.data()), data.size());
        } else {
            const QByteArray utf8 = message.toUtf8();
            note("IKSCloudDataSourceCallback::OnTransparentMsg", {message});
            cb->OnTransparentMsg(utf8.constData());
        }
    });
}

bool KsStream::presentFrame(standin::PhoneScreen &screen, quint32 counter, int fps, const standin::PhoneState &state,
                            const QSize &phoneScreen)
{
    KsCloudDisplay &display = *m_display;
    return display.callbacks().call([&](IKSCloudDisplayCallback *cb) {
        const QSize size = display.outputSize();
        display.buffers().draw(size, phoneScreen,
                               [&](QImage &frame) { screen.paint(frame, counter, fps, state); });
        if (size != m_announcedSize) {
            m_announcedSize = size;
            Engine::instance().callback(Sdk::Kscp, "IKSCloudDisplayCallback::OnVideoSizeChanged", m_phone, &display,
                                        {phoneScreen.width(), phoneScreen.height(), size.width(), size.height()});
            cb->OnVideoSizeChanged(phoneScreen.width(), phoneScreen.height(), size.width(), size.height());
        }
        cb->OnRenderFrame();
        if (counter == 1) {
            Engine::instance().callback(Sdk::Kscp, "IKSCloudDisplayCallback::OnRenderedFirstFrame", m_phone,
                                        &display, {size.width(), size.height()});
            cb->OnRenderedFirstFrame(size.width(), size.height());
        }
    });
}

} // namespace kscp
