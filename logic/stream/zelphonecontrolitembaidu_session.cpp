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
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ++m_sessionRequests;
    m_sessionCaller->requestPlaySession(m_id);
}

void ZELPhoneControlItemBaiDu::handleSessionId(bool ok, const QString &msg, const QJsonObject &reply)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_sessionRequests > 0)
        --m_sessionRequests;
    const int pending = m_mode.load();
    // Read aside: a reply without a session must not spoil one that another
    // reply brought meanwhile. Whether the reply holds a session decides, not
    // its code: the service may hand one out with a code other than success.
    const LogicStruct::baiduyun_play_login_info fetched = ZELBaiduSession::parsePlaySession(reply, m_session);
    if (fetched.sessionId.empty()) {
        // A refused reply logs the service's message or the network text.
        const QString failure = ok ? tr("获取会话失败") : msg;
        // Nothing fails on this reply alone while it may not have the last
        // word: a phone stopped while the request ran has no stream to fail;
        // a request still on its way (a thumbnail start, then the player's,
        // before the first answer) decides the pending start itself; and a
        // session that such a request brought already serves the stream that
        // start opened.
        if (pending == ModeStopped || m_sessionRequests > 0 || !m_session.sessionId.empty()) {
            qCWarning(lcPhoneControl).noquote() << "play session request failed:" << failure;
            return;
        }
        onDisconnected(-1, failure);
        return;
    }
    m_session = fetched;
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
