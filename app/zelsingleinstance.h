// Keeps a second copy of the program from starting: the first copy holds a
// named shared-memory segment while it runs. A segment that a copy left behind
// when it crashed is held by no process any more; it is removed, so a crash
// never locks the program out.
#pragma once

#include <QSharedMemory>
#include <QString>

class ZELSingleInstance
{
public:
    // The program's key.
    static constexpr const char *kDefaultKey = "pelmora_SingleApp_pcnc001";

    explicit ZELSingleInstance(const QString &key);
    Q_DISABLE_COPY(ZELSingleInstance)

    // True when no other copy runs: this one now holds the segment (or runs
    // unguarded when the segment cannot be made at all). False while another
    // copy holds it.
    bool acquire();
    bool isHeld() const { return m_memory.isAttached(); }

private:
    QSharedMemory m_memory;
};
