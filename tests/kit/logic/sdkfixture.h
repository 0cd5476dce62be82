// A test program over the real SDK adapters and the SDK stand-ins: both SDK
// runtimes up for the whole program, every simulated phone back to a calm
// script before each test, and the check that nothing broke the SDKs' rules.
#pragma once

#include <QString>

namespace testkit {
class FakeService;
}

namespace sdktest {

// Starts both SDK runtimes (Baidu's keeps its files under the working folder).
void startRuntimes();
// Stops both runtimes; call once every player is released.
void stopRuntimes();
// No player waits to be destroyed and no simulated stream runs.
bool allReleased();
// Forgets every phone and script; phones then connect after 20 ms and send
// fps frames a second.
void resetPhones(int fps);
// Fails the running test with the stand-ins' list of broken SDK rules, if any.
void verifyNoViolations();
// The id the stand-ins know a phone by: its cid for the maker's SDK, its pad
// code (from the fake service's session) for Baidu's.
QString sdkPhone(const testkit::FakeService &fake, const QString &cid);

} // namespace sdktest
