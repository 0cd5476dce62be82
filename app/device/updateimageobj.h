// The card grid's thumbnail worker: lives in a thread of its own and runs the
// grid's refresh passes there, so reading 300 images from the device model
// never holds up the GUI thread. It touches no widget: once a pass is done it
// tells the grid, queued, to repaint.
#pragma once

#include <QObject>

class QThread;
class ZELPhoneGroupWid;

class UpdateImageObj : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(UpdateImageObj)

public:
    // Starts its thread and moves itself into it; no parent.
    explicit UpdateImageObj(ZELPhoneGroupWid *grid);
    // Stop first: the thread must have finished.
    ~UpdateImageObj() override;

    // Asks the thread to quit and waits until it has; a pass in progress
    // completes first. Call from the thread that made the worker.
    void stop();

public slots:
    void updateImg();

signals:
    void sigImagesUpdated();

private:
    ZELPhoneGroupWid *m_grid;
    QThread *m_thread;
};
