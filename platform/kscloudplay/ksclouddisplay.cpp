#include "ksclouddisplay.h"

#include "ksreserved.h"

#include "engine.h"

#include <QDateTime>

namespace kscp {

using standin::Engine;
using standin::Sdk;

KsCloudDisplay::KsCloudDisplay()
    : m_callbacks(QStringLiteral("IKSCloudDisplay callback")), m_buffers(QStringLiteral("IKSCloudDisplay"))
{
}

KsCloudDisplay::~KsCloudDisplay()
{
    m_callbacks.detach();
}

int KsCloudDisplay::SetDisplayCallback(IKSCloudDisplayCallback *callback)
{
    Engine::instance().call(Sdk::Kscp, "IKSCloudDisplay::SetDisplayCallback", phone(), this,
                            {qulonglong(quintptr(callback))});
    m_callbacks.attach(callback);
    return 0;
}

int KsCloudDisplay::SetOutputFormat(int format, int width, int height, int flags)
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "IKSCloudDisplay::SetOutputFormat", phone(), this, {format, width, height, flags});
    if (format != 1 || width <= 0 || height <= 0) {
        engine.violation(QStringLiteral("IKSCloudDisplay::SetOutputFormat(%1, %2, %3): only format 1 and a "
                                        "positive size are supported")
                             .arg(format)
                             .arg(width)
                             .arg(height));
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_output = QSize(width, height); // one size: a frame drawn meanwhile never mixes old and new
    return 0;
}

int KsCloudDisplay::Reserved2() { return reservedCalled("IKSCloudDisplay::Reserved2", phone(), this); }
int KsCloudDisplay::Reserved3() { return reservedCalled("IKSCloudDisplay::Reserved3", phone(), this); }
int KsCloudDisplay::Reserved5() { return reservedCalled("IKSCloudDisplay::Reserved5", phone(), this); }
int KsCloudDisplay::Reserved6() { return reservedCalled("IKSCloudDisplay::Reserved6", phone(), this); }

bool KsCloudDisplay::HaveVideoFrame()
{
    return m_buffers.haveFrame();
}

CloudVideoFrame *KsCloudDisplay::GetVideoFrame()
{
    uchar *bits = m_buffers.bits();
    if (!bits)
        return nullptr;
    m_frame.timestampMs = QDateTime::currentMSecsSinceEpoch();
    m_frame.data = bits;
    m_frame.width = m_buffers.width();
    m_frame.height = m_buffers.height();
    return &m_frame;
}

void KsCloudDisplay::LockFrame()
{
    m_buffers.lock();
}

void KsCloudDisplay::UnlockFrame()
{
    m_buffers.unlock();
}

QSize KsCloudDisplay::outputSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_output;
}

void KsCloudDisplay::setPhone(const QString &phone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phone = phone;
}

QString KsCloudDisplay::phone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phone;
}

} // namespace kscp
