// A QtTest program for tst_retries.sh that crashes in its test function as
// ZEL_CRASH_BY says: "segv", a segmentation fault, on which QtTest has gdb
// print every thread's stack in the output; "pure-virtual", a call of a pure
// virtual function, which the C++ runtime reports and ends with an abort,
// which QtTest 5.15 does not handle. It crashes only while the file that
// ZEL_CRASH_ONCE names is missing, and makes that file first, so under
// ctest's retry its first run crashes and its second passes.
#include <QFile>
#include <QtTest>

#include <cxxabi.h>
#include <csignal>

class TstCrashOnce : public QObject
{
    Q_OBJECT

private slots:
    void crashesInItsFirstRun();
};

// A frame of its own in every build type, not folded into the slot's caller
// by an optimising compiler: tst_retries.sh looks for it in the stacks.
Q_NEVER_INLINE void TstCrashOnce::crashesInItsFirstRun()
{
    QFile once(qEnvironmentVariable("ZEL_CRASH_ONCE"));
    if (!once.exists()) {
        QVERIFY(once.open(QIODevice::WriteOnly));
        once.close();
        // What a bad pointer and a call of a pure virtual function end
        // in; the compiler may drop the real ones, undefined behaviour.
        if (qgetenv("ZEL_CRASH_BY") == "segv")
            std::raise(SIGSEGV);
        else
            __cxxabiv1::__cxa_pure_virtual();
    }
}

QTEST_GUILESS_MAIN(TstCrashOnce)
#include "crashonce.moc"
