// A way to see that the rows after a failed init() run as if it had passed:
// Qt runs no cleanup() after a failed init(), so each init() first undoes what
// the row before it may have left. With ZEL_FAIL_FIRST_INIT set in its
// environment, a test program's first init() fails once it has set its row up
// (tst_rowafterfailedinit runs the programs so).
#pragma once

namespace testkit {

// True at the first call of a program started with ZEL_FAIL_FIRST_INIT set;
// false otherwise. The last check of an init().
bool firstInitFails();

} // namespace testkit
