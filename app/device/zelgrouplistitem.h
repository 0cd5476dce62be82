// One group of the group list: a header with an expand button, a tri-state box
// that selects or unselects the group's selectable phones, the group's name,
// a counter of selected phones and, on hover, a menu button (invert within
// the group, rename, delete); below it, while expanded, one phone row per
// phone. Phone rows are kept by phone id across refreshes.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"
#include "zelnewgroupwid.h"

#include <QPointer>

#include <list>
#include <map>
#include <utility>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class ZELElidedLabel;
class ZELLogicGroup;

class ZELPhoneGroupItem;

class ZELGroupListItem : public ZELBaseWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELGroupListItem)

public:
    explicit ZELGroupListItem(QWidget *parent = nullptr);
    ~ZELGroupListItem() override;

    void setGroupInfo(const LogicStruct::device_group &group);
    // The row's state as the list's aggregate counts it.
    Qt::CheckState listCheckState() const;

    qint64 groupId() const;
    QString groupName() const;
    bool isExpanded() const;
    // The group menu, once built (null before the first click of its button).
    QMenu *groupMenu() const { return m_menu; }
    // The rename popup this row opened last, while it is open.
    ZELNewGroupWid *renamePopup() const { return m_renamePopup; }

signals:
    void sigFunction(int action, QString str);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pushButton_expand_retract_clicked();
    void on_pushButton_check_clicked();
    void on_pushButton_oper_clicked();

private:
    void setupForm();
    void initConnect();
    void refreshDevices();
    void buildDeviceRows();
    void clearDeviceRows();
    void updateHeight();
    void onMenuTriggered(QAction *action);
    void renameGroup();
    void confirmDeleteGroup();
    void onDeleteReply(bool ok, const QString &msg);
    void setCheckState(int selected, int total, int setAside);

    std::list<std::pair<bool, LogicStruct::device_node>> m_devices;
    std::map<QString, ZELPhoneGroupItem *> m_phoneRows;
    QMenu *m_menu = nullptr;
    ZELLogicGroup *m_groupApi = nullptr;
    QPointer<ZELNewGroupWid> m_renamePopup;

    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_bg = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_group = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QWidget *widget_expand = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *pushButton_expand_retract = nullptr;
    QCheckBox *pushButton_check = nullptr;
    QWidget *widget_groupInfo = nullptr;
    QHBoxLayout *horizontalLayout_info = nullptr;
    ZELElidedLabel *label_name = nullptr;
    QPushButton *pushButton_oper = nullptr;
    QLabel *label_cal = nullptr;
    QWidget *widget_item = nullptr;
    QVBoxLayout *verticalLayout_items = nullptr;
};
