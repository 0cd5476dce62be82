// A control object without a streaming SDK, for the device model's tests: it
// records every call the model makes on it, follows the stream modes as the
// adapters do, and lets a test play the SDK's part (frames, connection,
// failure). The factory makes one per phone and keeps them by phone id.
#pragma once

#include "logicstruct.h"
#include "zeldevicemodel.h"
#include "zelphonecontrolbase.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QStringList>

#include <atomic>

namespace modeltest {

class TestControl : public ZELPhoneControlBase
{
    Q_OBJECT

public:
    explicit TestControl(const LogicStruct::device_node &node);
    ~TestControl() override;

    // Calls in arrival order: "play", "stop", "thumbnail", "sync", "mouse 1 0.25,0.5",
    // "key 3 4081", "text abc", "paste abc", "ratio 0.5"; starts that found
    // their mode running are not listed.
    QStringList calls() const;
    // Calls that start with prefix.
    int count(const QString &prefix) const;
    void clearCalls();
    // Start calls of a mode, those that found it running included.
    int asked(int mode) const { return m_asked[mode].load(); }

    // The SDK's part.
    void showFrame(const QImage &frame) { renderOneFrameFinish(frame); }
    void connectWithFrame();
    void fail(const char *code);
    // The connection is lost: the state fails, the mode stays.
    void drop() { OnDisconnectedBase(5); }
    void inputMethod(bool open) { open ? OnStartIMBase() : OnStopIMBase(); }
    void copyOnPhone(const char *text) { OnCopyFromRemoteBase(text, int(qstrlen(text))); }

    static int liveCount();

    void startPlay() override;
    void stop() override;
    void startAutoRefreshInThread() override;
    void startSyncInThread() override;
    void onMouseEvent(int action, const QPointF &pos) override;
    void onKeyEvent(int action, int key) override;
    void onInputString(const std::string &text) override;
    int screenShort() override;
    void onPaste(const std::string &text) override;
    void setRatio(double ratio) override;

private:
    void record(const QString &call);
    void start(int mode, const char *name);

    mutable QMutex m_callsMutex;
    QStringList m_calls;
    std::atomic<int> m_asked[ModeStopped] = {};
    static std::atomic<int> s_live;
};

// Returns once both control threads have run what was posted to them so far:
// the control objects an operation reserved are made there after it returns.
void settleControlThreads();

// Keeps both control threads busy until released (or destroyed), so what the
// model queues for them waits. Nothing may settle them meanwhile.
class ControlThreadsHeld
{
public:
    ControlThreadsHeld();
    ~ControlThreadsHeld();
    Q_DISABLE_COPY(ControlThreadsHeld)
    void release();

private:
    QSemaphore m_entered;
    QSemaphore m_leave;
    QSemaphore m_left;
    bool m_released = false;
};

// Installs itself as the device model's control factory for its lifetime. Its
// end takes away only its own installation, so a factory replaced by a newer
// one (as a row's init() replaces the one a failed row left) leaves the newer
// one in place.
class TestControlFactory
{
public:
    TestControlFactory();
    ~TestControlFactory();
    Q_DISABLE_COPY(TestControlFactory)

    // Makes no control object for the phone.
    void refuse(const QString &cid);
    // The phone's current control object made by this factory, or null; both
    // settle the control threads first.
    TestControl *control(const QString &cid) const;
    // How many were made for the phone.
    int made(const QString &cid) const;
    // The same without settling the control threads.
    int madeSoFar(const QString &cid) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QPointer<TestControl>> m_controls;
    QHash<QString, int> m_made;
    QSet<QString> m_refused;
};

} // namespace modeltest
