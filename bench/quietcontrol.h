// A control object that opens no stream: benchmarks use it where the model's
// or the control base's own share is measured, without any SDK.
#pragma once

#include "logicstruct.h"
#include "zeldevicemodel.h"
#include "zelphonecontrolbase.h"

#include <atomic>

class QuietControl : public ZELPhoneControlBase
{
public:
    explicit QuietControl(const LogicStruct::device_node &node)
        : ZELPhoneControlBase(nullptr, node.id, node.device_type, node.cid, QString())
    {
        live().fetch_add(1);
    }
    ~QuietControl() override { live().fetch_sub(1); }

    void startPlay() override { m_mode = ModePlay; }
    void stop() override { m_mode = ModeStopped; }
    void startAutoRefreshInThread() override { m_mode = ModeThumbnail; }
    void startSyncInThread() override { m_mode = ModeSync; }
    void onMouseEvent(int, const QPointF &) override {}
    void onKeyEvent(int, int) override {}
    void onInputString(const std::string &) override {}
    int screenShort() override { return captureCurrentFrame(); }
    void onPaste(const std::string &) override {}
    void setRatio(double) override {}

    // A frame as the SDK would deliver it.
    void show(const QImage &frame) { renderOneFrameFinish(frame); }

    // How many exist.
    static std::atomic<int> &live()
    {
        static std::atomic<int> count{0};
        return count;
    }
};

// The device model makes quiet controls for the phones it operates.
inline void useQuietControls()
{
    ZELDeviceModel::instance()->setControlFactory(
        [](const LogicStruct::device_node &node) { return new QuietControl(node); });
}
