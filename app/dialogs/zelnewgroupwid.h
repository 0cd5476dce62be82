// The small popup in which the user names a group: mode 0 adds a group, any
// other mode renames the group set with setGroup. It sends the one request,
// waits for its answer with the field and buttons locked, and deletes itself
// when it closes (Cancel, success, a click outside, Escape).
#pragma once

#include "zelbasewid.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ZELLogicGroup;

class ZELNewGroupWid : public ZELBaseWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELNewGroupWid)

public:
    // Longest group name, in UTF-16 code units.
    static constexpr int kMaxNameLength = 20;

    explicit ZELNewGroupWid(int mode, QWidget *parent = nullptr);
    ~ZELNewGroupWid() override;

    void setGroup(qint64 id, QString name);
    // Shows the popup with the keyboard, its top-left corner 10 px right of
    // and below the bottom-right corner of `anchor` (the control it was opened
    // from). It lies wholly on that control's screen: above the control where
    // there is no room below, moved left where there is none to the right.
    void showBeside(QWidget *anchor);
    bool isWaiting() const { return m_waiting; }

signals:
    // After a successful rename, with the name that was sent.
    void sigModifyGroupNameSucc(QString strDstName);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void setupForm();
    void initConnect();
    void onOk();
    void onResult(bool succ, const QString &msg);
    void setWaiting(bool waiting);

    int m_mode;
    bool m_waiting = false;
    QString m_sentName;
    ZELLogicGroup *m_groupApi = nullptr;

    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_bg = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLineEdit *lineEdit_name = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    QPushButton *pushButton_ok = nullptr;
};
