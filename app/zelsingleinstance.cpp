#include "zelsingleinstance.h"

#include <QDebug>

ZELSingleInstance::ZELSingleInstance(const QString &key)
    : m_memory(key)
{
}

bool ZELSingleInstance::acquire()
{
    {
        // A segment outlives a crashed holder where the system keeps it
        // (System V memory on Unix). Detaching the last attachment removes it,
        // so attaching and detaching clears a stale one and leaves a live
        // copy's segment, which that copy still holds, in place.
        QSharedMemory stale(m_memory.key());
        if (stale.attach())
            stale.detach();
    }
    if (m_memory.attach()) {
        m_memory.detach();
        return false;
    }
    if (m_memory.create(1))
        return true;
    if (m_memory.error() == QSharedMemory::AlreadyExists)
        return false; // another copy started in the same instant
    qWarning() << "single-instance guard unavailable:" << m_memory.errorString();
    return true;
}
