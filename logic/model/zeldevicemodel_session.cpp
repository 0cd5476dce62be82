// The device model's cache of Baidu play sessions: a control object made later
// for the same phone starts with the session an earlier one fetched, and a lost
// connection makes the next start fetch a fresh one.
#include "zeldevicemodel.h"

bool ZELDeviceModel::getBaiduyunSession(const QString &cid, LogicStruct::baiduyun_play_login_info &info)
{
    Lock lock(m_mutexSession);
    const auto it = m_mapSession.find(cid);
    if (it == m_mapSession.end())
        return false;
    info = it->second;
    return true;
}

void ZELDeviceModel::clearBaiduyunSessionByCid(QString cid)
{
    Lock lock(m_mutexSession);
    const auto it = m_mapSession.find(cid);
    if (it != m_mapSession.end())
        it->second.sessionId.clear();
}

void ZELDeviceModel::setBaiduyunSessionByCid(QString cid, std::string controlIp, int controlPort,
                                             std::string sessionId, std::string padCode, int userId)
{
    Lock lock(m_mutexSession);
    LogicStruct::baiduyun_play_login_info &info = m_mapSession[cid];
    info.controlIp = std::move(controlIp);
    info.controlPort = controlPort;
    info.sessionId = std::move(sessionId);
    info.padCode = std::move(padCode);
    info.userId = userId;
}
