// One app of a phone in the developer-mode detail popup: its icon, its name
// and its developer-mode switch. The icon is fetched off the GUI thread and
// lands on the row only while the row still exists.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"

#include <QImage>

#include <atomic>
#include <memory>

class DownloadCanceller;
class QLabel;
class QPushButton;
class QThreadPool;
class ZELElidedLabel;

class AppItemWid : public ZELBasePopContentWid
{
    Q_OBJECT
    Q_DISABLE_COPY(AppItemWid)

public:
    explicit AppItemWid(QWidget *parent = nullptr);
    ~AppItemWid() override;

    // Shows the app and starts fetching its icon (http and https addresses only).
    void setAppInfo(const LogicStruct::app_info &app);

    // From now on the row wants no icon: a download still waiting for its
    // turn is not made. A list going away calls it on every row before
    // deleting any, so the downloads its first rows give up do not make room
    // for those of the rows still to go.
    void dropIcon();

    // The switch: checked means developer mode on. Setting it emits nothing.
    bool isChecked() const;
    void setChecked(bool on);
    void setSwitchEnabled(bool enabled);

    // The pool every row's icon download runs on; it ends with the application.
    static QThreadPool *iconPool();
    // How long one icon download may take before it is given up.
    static void setIconTimeout(int msecs);

signals:
    void sigErr(QString msg);
    // The user flipped the switch.
    void sigChangedState();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void initConnect();
    void showIcon(const QImage &image);

    QWidget *m_bg = nullptr;
    QLabel *m_icon = nullptr;
    ZELElidedLabel *m_title = nullptr;
    QPushButton *m_switch = nullptr;
    // Read by the icon download when its turn comes: a row that is gone by
    // then needs no icon.
    std::shared_ptr<std::atomic<bool>> m_alive;
    std::shared_ptr<DownloadCanceller> m_canceller;
};
