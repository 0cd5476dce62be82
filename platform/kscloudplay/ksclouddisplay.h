// The display of a stand-in player: the client's display callback behind its
// gate, the output size the client asked for, and the frame buffers that the
// stream draws into and the client reads under the frame lock.
#pragma once

#include "iksclouddisplay.h"

#include "callbackgate.h"
#include "framebuffers.h"

#include <QSize>
#include <QString>

#include <mutex>

namespace kscp {

class KsCloudDisplay final : public IKSCloudDisplay
{
public:
    KsCloudDisplay();
    ~KsCloudDisplay();

    int SetDisplayCallback(IKSCloudDisplayCallback *callback) override;
    int SetOutputFormat(int format, int width, int height, int flags) override;
    int Reserved2() override;
    int Reserved3() override;
    bool HaveVideoFrame() override;
    int Reserved5() override;
    int Reserved6() override;
    CloudVideoFrame *GetVideoFrame() override;
    void LockFrame() override;
    void UnlockFrame() override;

    standin::Gate<IKSCloudDisplayCallback> &callbacks() { return m_callbacks; }
    standin::FrameBuffers &buffers() { return m_buffers; }
    QSize outputSize() const;
    void setPhone(const QString &phone);
    QString phone() const;

private:
    standin::Gate<IKSCloudDisplayCallback> m_callbacks;
    standin::FrameBuffers m_buffers;
    CloudVideoFrame m_frame; // filled under the frame lock
    mutable std::mutex m_mutex;
    QSize m_output{720, 1280};
    QString m_phone;
};

} // namespace kscp
