// The play session of the Baidu adapter: fetched when a start finds none,
// stored here and offered to the device model's cache, dropped when the
// stream is lost so the next start fetches a fresh one.
#include "zelbaidusession.h"

#include "zeldevicemodel.h"
#include "zellogging.h"
#include "zelphonecontrolitembaidu.h"


void ZELPhoneControlItemBaiDu::getSessionId()
{
    if (!m_sessionCaller) {
        m_sessionCaller = new ZELBaiduSession;
        connect(m_sessionCaller.data(), &ZELBaiduSession::sigPlaySession, this,
                &ZELPhoneControlItemBaiDu::handleSessionId);
    }
    m_sessionCaller->requestPlaySession(m_id);
}

void ZELPhoneControlItemBaiDu::handleSessionId(bool ok, const QString &msg, const QJsonObject &reply)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int pending = m_mode.load();
    if (!ok) {
        // A phone stopped while the request ran has no stream to fail.
        if (pending == ModeStopped) {
            qCWarning(lcPhoneControl).noquote() << "play session request failed:" << msg;
            return;
        }
        onDisconnected(-1, msg);
        return;
    }
    m_session = ZELBaiduSession::parsePlaySession(reply, m_session);
    if (m_session.sessionId.empty()) {
        if (pending != ModeStopped)
            onDisconnected(-1, tr("获取会话失败"));
        return;
    }
    ZELDeviceModel::instance()->setBaiduyunSessionByCid(m_cid, m_session.controlIp, m_session.controlPort,
                                                        m_session.sessionId, m_session.padCode,
                                                        m_session.userId);
    // The mode recorded last decides which start resumes; stopped starts nothing.
    if (pending == ModeStopped)
        return;
    m_mode.store(ModeStopped);
    startStream(pending);
}

void ZELPhoneControlItemBaiDu::forgetSession()
{
    m_session.sessionId.clear();
    ZELDeviceModel::instance()->clearBaiduyunSessionByCid(m_cid);
}
