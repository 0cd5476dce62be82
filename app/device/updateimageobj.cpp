#include "updateimageobj.h"

#include "zelphonegroupwid.h"

#include <QThread>

UpdateImageObj::UpdateImageObj(ZELPhoneGroupWid *grid)
    : m_grid(grid)
    , m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("card-thumbnails"));
    m_thread->start(QThread::InheritPriority);
    moveToThread(m_thread);
}

UpdateImageObj::~UpdateImageObj()
{
    stop();
    delete m_thread;
}

void UpdateImageObj::stop()
{
    if (m_thread->isRunning() && QThread::currentThread() != m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

void UpdateImageObj::updateImg()
{
    QVector<QImage> replaced = m_grid->refreshImages();
    emit sigImagesUpdated();
    // The repaint is asked for: the pages of pictures the stream has given
    // up go back to the system here, off its path.
    replaced.clear();
}
