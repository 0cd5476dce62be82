// What the program's tests share: a main() that builds the program's own
// application object the way main does, a settings and working folder that
// points at a fake service holding the sample account and a sign-in account,
// and helpers to log in, find the program's windows and wait for them.
#pragma once

#include "fakeservice.h"
#include "webtestkit.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ZELLoginWid;
class ZELMainWid;
class ZELPhonePlayer;

// A check inside a step that runs in the program's event loop (a bool
// function): a failure is recorded for the test and ends the step.
#define ZEL_STEP(cond)                                                                   \
    do {                                                                                 \
        if (!QTest::qVerify(static_cast<bool>(cond), #cond, "", __FILE__, __LINE__))     \
            return false;                                                                \
    } while (false)
#define ZEL_STEP_WAIT(cond, ms) ZEL_STEP(QTest::qWaitFor([&] { return bool(cond); }, ms))

namespace testkit {

// Sets what the web engine needs headless, then runs the test object that
// makeTest gives in a ZELApplication made as main makes it (shared OpenGL
// contexts, fixed names, record types registered). The object is made after
// the application object and goes before it, as with QTEST_MAIN: what it
// holds (servers on threads of their own) is freed while those threads still
// deliver the calls that free it.
int runProgramTest(const std::function<std::unique_ptr<QObject>()> &makeTest, int argc, char **argv);

template <typename Test>
int runProgramTest(int argc, char **argv)
{
    return runProgramTest([] { return std::unique_ptr<QObject>(std::make_unique<Test>()); }, argc, argv);
}

class ProgramEnvironment
{
public:
    static constexpr const char *kAccount = "13800001111";
    static constexpr const char *kPassword = "pw-13800001111";
    static constexpr const char *kToken = "token-program-tests";
    static constexpr qint64 kUid = 100234;

    ProgramEnvironment();
    bool isValid() const { return m_valid; }
    FakeService &service() { return *m_service; }

    // The login result the login page hands to its bridge.
    static QString loginResult();
    // A saved login in the settings folder, as a former run leaves it.
    static void saveLogin();

private:
    WebEnvironment m_web;
    std::unique_ptr<FakeService> m_service;
    bool m_valid = false;
};

// Both streaming SDKs initialised as start-up does, for tests that build the
// program's windows without runApp.
void initSdks();

// The main window as the program builds it after a login over the fake
// service and the SDK stand-ins, from a test's initTestCase once its
// ProgramEnvironment exists: the SDKs, the logic threads and the login set up,
// the window shown at a common desktop size and the first group's phones
// loaded. False (the failure recorded) when it did not come up.
bool openMainWindow();
// Releases the main window and shuts down what openMainWindow started.
void closeMainWindow();

// The visible top-level windows of a kind.
ZELLoginWid *findLoginDialog();
ZELMainWid *findMainWindow();
QList<ZELPhonePlayer *> findPlayers();

// Runs `steps` once the event loop runs (for tests that enter runApp); when
// it fails, or when the loop still runs after `limitMs`, the loop is ended
// with exit code 99 so the test goes on to its checks.
void whenLoopRuns(std::function<bool()> steps, int limitMs = 120000);
// Runs `steps` the next time the event loop turns (inside a modal dialog's
// loop, for instance); a failure ends the program's loop as above.
void soon(std::function<bool()> steps);
// Runs `steps` once `ready` holds, polling from the event loop: for what comes
// after a modal dialog's loop has returned.
void once(std::function<bool()> ready, std::function<bool()> steps);

} // namespace testkit
