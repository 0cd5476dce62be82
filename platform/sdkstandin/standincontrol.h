// The test and demo side of the two streaming SDK stand-ins (kscloudplay and
// swplay_u): one process-wide registry shared by both.
//
// - Scripts: what each phone does when a stream to it opens (phonescript.h).
//   The environment variable ZEL_STANDIN_SCRIPT, read once when the stand-ins
//   are first used, holds either such a JSON text or the path of a JSON file:
//     {"defaults": {<script fields>},
//      "phones": {"<phone id>": {<script fields>}, ...},
//      "detachWaitLimitMs": 120000}
//   A phone's fields override the defaults, which override the built-in ones.
// - Triggers: events pushed at once into the running streams of a phone.
// - Journal: every call into either SDK and every callback it makes (frame
//   reads and frame callbacks excepted, they are counted per phone instead),
//   with the phone id, the arguments and the thread.
// - Live objects: how many SDK objects, client callback objects and streams
//   exist, so a test can assert a clean shut-down.
// - Violations: misuse the stand-ins noticed (calls before the SDK was
//   initialised, callback objects destroyed while attached, frames read
//   without the lock). A detach that waits too long for a callback in flight
//   on another thread is no violation but the end of the program (qFatal,
//   naming the callback target), in tests and in the demo alike: going on
//   would let the client free what the callback still uses.
// - Frames: each frame is a readable phone screen; its top-left corner holds
//   a pure red square and, right of it, a strip that encodes the frame number,
//   so readFrame() tells how a frame was turned and which frame it is.
//
// The phone id is the play record's phone id for the maker's SDK and the pad
// code of the login parameters for Baidu's SDK.
#pragma once

#include "phonescript.h"
#include "sdkstandin_global.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace standin {

enum class Sdk { Kscp, Swplay };

struct SDKSTANDIN_EXPORT JournalEntry
{
    enum class Kind { Call, Callback };

    qint64 seq = 0;
    qint64 msecs = 0;         // since the stand-ins were first used
    Sdk sdk = Sdk::Kscp;
    Kind kind = Kind::Call;
    QString name;             // "SetPlayParams", "OnConnected", "~SWPlayer", ...
    QString phone;            // empty while the object does not know its phone
    QVariantList args;        // records as one QVariantMap, arrays as QVariantList
    quintptr object = 0;      // the SDK object called, or the one calling back
    Qt::HANDLE thread = nullptr;
    QString threadName;       // stand-in threads: "sdk-event-N", "sdk-render-N"; else the QThread's object name
    bool sdkThread = false;   // ran on a thread of the stand-ins
};

struct SDKSTANDIN_EXPORT TouchRecord
{
    enum class Action { Down, Up, Move, Other };
    Action action = Action::Other;
    int rawAction = 0;
    int x = 0, y = 0;         // as sent
    double nx = 0, ny = 0;    // on the frame (maker's SDK) or the phone's screen (Baidu's), 0..1
};

// What a phone received and did, across all its streams.
struct SDKSTANDIN_EXPORT PhoneSnapshot
{
    int attempts = 0;          // streams started to it
    int runningStreams = 0;
    qint64 framesDelivered = 0;
    bool landscape = false;
    bool imeShown = false;
    QList<TouchRecord> touches; // the latest last, at most 8
    QStringList keys;           // "down Enter", "click HOME", the latest last, at most 8
    QString text;               // text typed into the phone, accumulated
    QString pasted;             // the last text pasted into it
    QString copied;             // the last text it copied to its clipboard
};

struct SDKSTANDIN_EXPORT FrameReading
{
    bool valid = false;
    // Quarter turns counter-clockwise (as displayed) between the frame as the
    // SDK drew it and the image read: 1 means it was turned like a landscape
    // frame in the client, the red corner then sits bottom-left.
    int quarterTurns = 0;
    quint32 counter = 0;       // frame number within its stream, from 1
    QSize rawSize;             // the size the SDK drew
};

// Scripts
SDKSTANDIN_EXPORT void setDefaultScript(const PhoneScript &script);
SDKSTANDIN_EXPORT PhoneScript defaultScript();
SDKSTANDIN_EXPORT void setScript(const QString &phone, const PhoneScript &script);
SDKSTANDIN_EXPORT PhoneScript scriptFor(const QString &phone);
SDKSTANDIN_EXPORT void clearScripts(); // built-in defaults, no per-phone scripts
SDKSTANDIN_EXPORT bool loadScripts(const QByteArray &json, QString *error = nullptr);
SDKSTANDIN_EXPORT bool loadScriptsFile(const QString &path, QString *error = nullptr);

// Pushes an event into every running stream of the phone now (its atMs,
// atFrame and attempt are ignored); the number of streams reached.
SDKSTANDIN_EXPORT int trigger(const QString &phone, const ScriptEvent &event);

// Journal
SDKSTANDIN_EXPORT QList<JournalEntry> journal();
SDKSTANDIN_EXPORT QList<JournalEntry> journal(const QString &name, const QString &phone = QString());
SDKSTANDIN_EXPORT int journalCount(const QString &name, const QString &phone = QString());
SDKSTANDIN_EXPORT void clearJournal();

// Live objects, by kind: "IKSCloudPlayer", "IKSCloudDataSource",
// "IKSCloudDataSourceCallback", "IKSCloudDisplayCallback", "SWPlayer",
// "SWDataSource", "VideoDisplay", "SWDataSourceListener",
// "OnDisplaySizeChangedListener", and "stream" for each running stream.
SDKSTANDIN_EXPORT QMap<QString, int> liveObjects(); // kinds with at least one
SDKSTANDIN_EXPORT int liveObjectCount(const QString &kind);
SDKSTANDIN_EXPORT int totalLiveObjects();
// The frame-sized pictures the stand-ins hold: each display's two frame
// buffers, and whatever a phone screen keeps to draw the next frame from.
SDKSTANDIN_EXPORT int liveFramePictures();

// Misuse
SDKSTANDIN_EXPORT QStringList violations();
SDKSTANDIN_EXPORT void clearViolations();
// How long detaching a callback or stopping a stream waits for a callback in
// flight on another thread before it aborts the program; 120 s unless set.
SDKSTANDIN_EXPORT void setDetachWaitLimitMs(int ms);

// While set, the input calls of both SDKs (touch, key, text, paste) return 0 at
// once: no journal entry, no effect on the phone. For benchmarks of the
// client's own share of input routing.
SDKSTANDIN_EXPORT void setInputIgnored(bool ignored);

// Phones
SDKSTANDIN_EXPORT PhoneSnapshot phone(const QString &phone);
SDKSTANDIN_EXPORT QStringList knownPhones();

// Back to a fresh start for the next test: journal, violations, scripts (to
// the built-in defaults) and every phone's memory. Running streams go on.
SDKSTANDIN_EXPORT void reset();

// Frames
SDKSTANDIN_EXPORT QColor phoneColor(const QString &phone); // the background of its screen
SDKSTANDIN_EXPORT FrameReading readFrame(const QImage &frame);

} // namespace standin
