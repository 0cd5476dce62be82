/*
 * Turns each stream event into one listener callback. The journal entry and the client's call run
 * together inside the gate of the source's listener, journalled against the source's owner and
 * this stream's phone. Strings are turned into byte arrays before the gate is entered, so the
 * pointers handed to the client stay valid for the whole call. presentFrame goes through the
 * display's frame gate instead. It announces the phone's screen size once, draws the frame into
 * the display's buffers and then tells the sink a frame is ready.
 */
#include "swstream.h"

#include "ondisplaysizechangedlistener.h"
#include "swdatasourcelistener.h"
#include "swdisplaystate.h"
#include "swsourcestate.h"
#include "videodisplaywinbase.h"

#include "engine.h"
#include "phonescreen.h"

#include <QJsonDocument>
#include <QJsonObject>

using standin::Engine;
using standin::Sdk;

namespace {
// The codes onKeyboardStatus receives for a shown and a hidden input method.
constexpr int kKeyboardOpened = 32767;
constexpr int kKeyboardClosed = 32764;
} // namespace

SwStream::SwStream(std::shared_ptr<SwSourceState> source, std::shared_ptr<SwDisplayState> display,
                   const QString &phone)
    : m_source(std::move(source)), m_display(std::move(display)), m_phone(phone)
{
}

// Journals a callback as coming from the data source's owner, with no arguments unless some are
// given.
void SwStream::note(const char *name, const QVariantList &args) const
{
    Engine::instance().callback(Sdk::Swplay, name, m_phone, m_source->owner(), args);
}

void SwStream::connected()
{
    m_source->listener().call([&](SWDataSourceListener *l) {
        note("SWDataSourceListener::onConnected");
        l->onConnected();
    });
}

void SwStream::reconnecting(int attempt)
{
    m_source->listener().call([&](SWDataSourceListener *l) {
        note("SWDataSourceListener::onReconnecting", {attempt});
        l->onReconnecting(attempt);
    });
}

void SwStream::disconnected(const QString &code, const QString &reason)
{
    // Built outside the lambda, so the pointer given to onDisconnected stays alive until the call
    // returns.
    const QByteArray message = reason.toUtf8();
    m_source->listener().call([&](SWDataSourceListener *l) {
        // A code that is not a number reaches the client, and the journal, as 0.
        note("SWDataSourceListener::onDisconnected", {code.toInt(), reason});
        l->onDisconnected(code.toInt(), message.constData());
    });
}

// Baidu's SDK reports a failed connection as a disconnection with the code.
void SwStream::failed(const QString &code, const QString &reason)
{
    disconnected(code, reason);
}

void SwStream::clipboard(const QString &text)
{
    // The client receives the text as compact JSON with its byte length. For example, the text hi
    // becomes {"content":"hi"}, 16 bytes, and the same bytes are journalled.
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("content"), text}}).toJson(QJsonDocument::Compact);
    m_source->listener().call([&](SWDataSourceListener *l) {
        note("SWDataSourceListener::onCopyFromRemote", {QString::fromUtf8(json), json.size()});
        l->onCopyFromRemote(json.constData(), json.size());
    });
}

void SwStream::imeChanged(bool shown)
{
    const int code = shown ? kKeyboardOpened : kKeyboardClosed;
    m_source->listener().call([&](SWDataSourceListener *l) {
        note("SWDataSourceListener::onKeyboardStatus", {code});
        l->onKeyboardStatus(code);
    });
}

void SwStream::orientationChanged(bool landscape)
{
    m_source->listener().call([&](SWDataSourceListener *l) {
        note("SWDataSourceListener::onOrientationChanged", {landscape ? 1 : 0});
        l->onOrientationChanged(landscape ? 1 : 0);
    });
}

void SwStream::screenCapture(const QByteArray &encoded, bool jpeg)
{
    m_source->listener().call([&](SWDataSourceListener *l) {
        note("SWDataSourceListener::onScreenCapture", {encoded.size(), jpeg ? 1 : 0});
        l->onScreenCapture(reinterpret_cast<const unsigned char *>(encoded.constData()), encoded.size(), jpeg ? 1 : 0);
    });
}

// Baidu's SDK has no token requests and no transparent channel.
void SwStream::tokenRefresh() {}

void SwStream::transparentMessage(const QString &) {}

bool SwStream::presentFrame(standin::PhoneScreen &screen, quint32 counter, int fps, const standin::PhoneState &state,
                            const QSize &phoneScreen)
{
    SwDisplayState &display = *m_display;
    return display.frames().call([&](VideoDisplayWinBase *sink) {
        // Only the render thread touches this flag, so it needs no lock. It is set on the first
        // frame that reaches an attached sink, and the size goes out once per stream even when no
        // size listener is attached.
        if (!m_sizeAnnounced) {
            m_sizeAnnounced = true;
            display.sizeListener().call([&](OnDisplaySizeChangedListener *l) {
                Engine::instance().callback(Sdk::Swplay, "OnDisplaySizeChangedListener::onDisplaySizeChanged",
                                            m_phone, sink, {phoneScreen.width(), phoneScreen.height()});
                l->onDisplaySizeChanged(phoneScreen.width(), phoneScreen.height());
            });
        }
        const QSize asked = display.dstSize();
        // An empty asked size means the phone's own size. For example, setDstFormat(-1, 640, 360)
        // gives 640x360 frames for a 1080x1920 phone, while with no call they are drawn at
        // 1080x1920.
        const QSize size = asked.isEmpty() ? phoneScreen : asked;
        display.buffers().draw(size, phoneScreen,
                               [&](QImage &frame) { screen.paint(frame, counter, fps, state); });
        // Called after draw has returned, so the client sees a finished frame when it locks the
        // buffer.
        sink->onRenderFrame();
    });
}
