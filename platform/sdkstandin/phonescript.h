// What a simulated phone does when a stream to it opens: how long it takes to
// connect, whether the attempt fails and with which code, how fast it sends
// frames, and a timeline of later events (disconnect, reconnect, orientation,
// clipboard text, input method, screen capture...). Scripts are set per phone
// id by tests, or read from JSON for the local demo (see standincontrol.h).
#pragma once

#include "sdkstandin_global.h"

#include <QJsonObject>
#include <QMetaType>
#include <QList>
#include <QSize>
#include <QString>

namespace standin {

struct SDKSTANDIN_EXPORT ScriptEvent
{
    enum class Kind {
        Disconnect,   // the stream drops for good; code and text go to the client
        Fail,         // a connection failure with code and reason
        Reconnect,    // the stream drops and comes back after the reconnect delay
        Orientation,  // the phone turns to landscape or portrait
        Clipboard,    // the phone copies text to its clipboard
        ImeStart,     // the phone opens its input method
        ImeStop,      // ... and closes it
        Capture,      // the phone sends a screen capture (PNG, or JPEG when jpeg)
        TokenRefresh, // the SDK asks the client for a fresh phone token (maker's SDK)
        Transparent,  // a message on the transparent channel (maker's SDK); "0x…" text is sent as bytes
    };

    Kind kind = Kind::Disconnect;
    int atMs = 0;     // after the stream connected (ignored when atFrame > 0)
    int atFrame = 0;  // right after this frame of the stream, when > 0
    int attempt = 0;  // only on this connection attempt to the phone (1 the first); 0 on every one
    QString code;     // Disconnect, Fail
    QString text;     // Disconnect, Fail: the reason; Clipboard: the text; Transparent: the message
    bool landscape = false;
    bool jpeg = false;

    static ScriptEvent disconnect(const QString &code, const QString &reason = QString());
    static ScriptEvent fail(const QString &code, const QString &reason = QString());
    static ScriptEvent reconnect();
    static ScriptEvent orientation(bool landscape);
    static ScriptEvent clipboard(const QString &text);
    static ScriptEvent imeStart();
    static ScriptEvent imeStop();
    static ScriptEvent capture(bool jpeg);
    static ScriptEvent tokenRefresh();
    static ScriptEvent transparent(const QString &message);

    ScriptEvent &at(int ms);
    ScriptEvent &afterFrame(int frame);
    ScriptEvent &onAttempt(int n);

    // {"do": "disconnect", "atMs": 0, "atFrame": 0, "attempt": 0, "code": "...",
    //  "text": "...", "landscape": false, "format": "png"}
    static bool fromJson(const QJsonObject &json, ScriptEvent *out, QString *error);
};

struct SDKSTANDIN_EXPORT PhoneScript
{
    int connectDelayMs = 100;
    int firstFrameDelayMs = 0;         // after the connection; -1: connected but never a frame
    bool frameBeforeConnected = false; // the first frame comes before the connection report
    QString failCode;                  // when set, connection attempts fail with it
    QString failReason = QStringLiteral("scripted failure");
    int failAttempts = -1;             // how many attempts fail: -1 every one, n the first n
    int reconnectDelayMs = 300;
    int fps = 20;
    QSize screen = QSize(720, 1280);   // the phone's own screen, portrait
    QList<ScriptEvent> events;

    bool failsOnAttempt(int attempt) const;

    // Fields present in json replace those of base; "screen" is "720x1280".
    static bool fromJson(const QJsonObject &json, const PhoneScript &base, PhoneScript *out, QString *error);
};

} // namespace standin

Q_DECLARE_METATYPE(standin::ScriptEvent)
Q_DECLARE_METATYPE(standin::PhoneScript)
