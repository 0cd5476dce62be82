// Input on a phone view goes to that phone's control object and, when it is to
// be repeated, to every other operated phone's: the one place where input fans
// out. Also the view settings the control objects take (orientation, display
// ratio) and the screen capture.
#include "zeldevicemodel.h"

#include "zelclipboardrelay.h"
#include "zelcontrolcontract.h"
#include "zelphonecontrolbase.h"

namespace {

using namespace ZELControl;

int touchAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
        return kTouchDown;
    case QEvent::MouseMove:
        return kTouchMove;
    default:
        return kTouchUp;
    }
}

std::string clipboardUtf8()
{
    return ZELClipboardRelay::clipboardText().toStdString();
}

} // namespace

template <typename Call>
void ZELDeviceModel::routeInput(const QString &cid, bool bSync, const Call &call)
{
    {
        Lock controlLock(m_mutexControl);
        if (ZELPhoneControlBase *control = controlOf(cid))
            call(control);
    }
    if (!bSync && !(m_bSyncOperate && isDeviceOperate(cid)))
        return;
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    makeAllPendingLocked(); // every operated phone hears it
    // Both maps are ordered by phone id: one walk pairs each operated phone
    // with its control object.
    const auto less = m_mapControl.key_comp();
    auto operated = m_mapOperate.cbegin();
    auto control = m_mapControl.cbegin();
    while (operated != m_mapOperate.cend() && control != m_mapControl.cend()) {
        if (less(operated->first, control->first)) {
            ++operated;
        } else if (less(control->first, operated->first)) {
            ++control;
        } else {
            if (!ZELOrderedWalk::sameCid(control->first, cid))
                call(control->second);
            ++operated;
            ++control;
        }
    }
}

template <typename Call>
void ZELDeviceModel::callOnly(const QString &cid, const Call &call)
{
    if (ZELPhoneControlBase *control = getControl(cid))
        call(control);
}

void ZELDeviceModel::mouseEvent(QEvent::Type type, const QPointF &pos, const QString &cid, bool bSync)
{
    const int action = touchAction(type);
    routeInput(cid, bSync, [action, &pos](ZELPhoneControlBase *c) { c->onMouseEvent(action, pos); });
}

void ZELDeviceModel::mouseEvent(QEvent::Type type, const QPointF &pos, QString cid)
{
    const int action = touchAction(type);
    callOnly(cid, [action, &pos](ZELPhoneControlBase *c) { c->onMouseEvent(action, pos); });
}

void ZELDeviceModel::onKeyEvent(int key, bool released, const QString &cid, bool bSync)
{
    const int action = released ? kKeyReleased : kKeyPressed;
    routeInput(cid, bSync, [action, key](ZELPhoneControlBase *c) { c->onKeyEvent(action, key); });
}

void ZELDeviceModel::onKeyEvent(int key, bool released, QString cid)
{
    const int action = released ? kKeyReleased : kKeyPressed;
    callOnly(cid, [action, key](ZELPhoneControlBase *c) { c->onKeyEvent(action, key); });
}

void ZELDeviceModel::inputString(const std::string &text, const QString &cid, bool bSync)
{
    if (text.empty())
        return;
    routeInput(cid, bSync, [&text](ZELPhoneControlBase *c) { c->onInputString(text); });
}

void ZELDeviceModel::inputString(const std::string &text, QString cid)
{
    callOnly(cid, [&text](ZELPhoneControlBase *c) { c->onInputString(text); });
}

void ZELDeviceModel::pasteText(const QString &cid, bool)
{
    const std::string text = clipboardUtf8();
    if (text.empty())
        return;
    // The player asks for the repeat on every Ctrl+V; the desktop clipboard
    // still reaches other phones only while the user has sync operation on.
    routeInput(cid, false, [&text](ZELPhoneControlBase *c) { c->onPaste(text); });
}

void ZELDeviceModel::pasteText(QString cid)
{
    const std::string text = clipboardUtf8();
    if (text.empty())
        return;
    callOnly(cid, [&text](ZELPhoneControlBase *c) { c->onPaste(text); });
}

void ZELDeviceModel::home(const QString &cid, bool bSync)
{
    routeInput(cid, bSync, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyHome); });
}

void ZELDeviceModel::home(QString cid)
{
    callOnly(cid, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyHome); });
}

void ZELDeviceModel::back(const QString &cid, bool bSync)
{
    routeInput(cid, bSync, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyBack); });
}

void ZELDeviceModel::back(QString cid)
{
    callOnly(cid, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyBack); });
}

void ZELDeviceModel::menu(const QString &cid, bool bSync)
{
    routeInput(cid, bSync, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyMenu); });
}

void ZELDeviceModel::menu(QString cid)
{
    callOnly(cid, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyMenu); });
}

void ZELDeviceModel::addVoice(const QString &cid, bool bSync)
{
    routeInput(cid, bSync, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyVolumeUp); });
}

void ZELDeviceModel::reduceVoice(const QString &cid, bool bSync)
{
    routeInput(cid, bSync, [](ZELPhoneControlBase *c) { c->onKeyEvent(kPhoneKey, kKeyVolumeDown); });
}

void ZELDeviceModel::setHortial(bool landscape, QString cid)
{
    if (cid.isEmpty()) {
        // Those still to be made belong to the phones operated before: they
        // keep the orientation they were operated with.
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        if (m_bHortial != landscape)
            makeAllPendingLocked();
        m_bHortial = landscape;
        return;
    }
    Lock controlLock(m_mutexControl);
    if (ZELPhoneControlBase *control = controlOf(cid))
        control->setHortial(landscape);
}

void ZELDeviceModel::setShowRatio(double ratio)
{
    if (m_dRatio.exchange(ratio) == ratio)
        return;
    Lock controlLock(m_mutexControl);
    // One still to be made takes the new ratio when it is made.
    for (const auto &entry : m_mapControl)
        entry.second->setRatio(ratio);
}

int ZELDeviceModel::screenShort(const QString &cid)
{
    ZELPhoneControlBase *control = nullptr;
    {
        Lock controlLock(m_mutexControl);
        control = controlOf(cid);
    }
    // The capture signal reaches the view directly, so it is sent with no
    // model lock held. The object outlives this call: it is freed only after
    // the GUI thread has heard sigStopPlay and passed the deletion on.
    return control ? control->screenShort() : -1;
}
