// One group of the group list: a header with an expand button, a tri-state box
// that selects or unselects the group's selectable phones, the group's name,
// a counter of selected phones and, on hover, a menu button (invert within
// the group, rename, delete); below it, while expanded, the group's phones.
//
// A group may hold ten thousand phones: while expanded, the row is as tall as
// all its phones, but phone rows exist only for the phones on screen and a
// few around them, placed by position and re-placed as the list scrolls. A
// row that leaves the screen waits hidden and is reused for the next phone
// that comes on, so their number follows the screen's height, not the group's
// size.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"
#include "zelnewgroupwid.h"

#include <QPointer>

#include <map>
#include <utility>
#include <vector>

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
class ZELVisiblePart;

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
    // The phone rows made so far, on screen or waiting to be reused.
    int phoneRowCount() const;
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
    // Rows for the phones on screen and a margin around them; refill also
    // brings the rows that stay up to date with devices.
    void placeDeviceRows(bool refill);
    void chainRowsForTab();
    bool selectionMovedUnder(const QString &cid) const;
    ZELPhoneGroupItem *spareRow();
    // A row that goes to another phone, or off screen, keeps neither the
    // keyboard nor the pointer's look of the phone it showed.
    void letGoOfRow(ZELPhoneGroupItem *row);
    void keepFocusOffRows(QWidget *holder);
    void returnParkedFocus();
    void clearDeviceRows();
    void onDeviceInfoChanged(const LogicStruct::device_node &node);
    void updateHeight();
    void onMenuTriggered(QAction *action);
    void renameGroup();
    void confirmDeleteGroup();
    void onDeleteReply(bool ok, const QString &msg);
    void setCheckState(int selected, int total, int setAside);

    std::vector<std::pair<bool, LogicStruct::device_node>> m_devices;
    // Every phone as last read is under maintenance and not selected.
    bool m_nothingToSelect = false;
    // The rows on screen by the position in m_devices of the phone they show.
    std::map<int, ZELPhoneGroupItem *> m_phoneRows;
    // Rows off screen, hidden, for the next positions that come on screen.
    std::vector<ZELPhoneGroupItem *> m_spareRows;
    int m_rowsWidth = -1; // the width the rows were placed with
    // The phone whose row had the keyboard when the row went, and which of
    // its controls, by its place among the row's focusable ones (-1: the row
    // itself); the keyboard waits on the phone area until that phone's row
    // shows again.
    QString m_parkedFocusCid;
    int m_parkedFocusControl = -1;
    ZELVisiblePart *m_visiblePart = nullptr;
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
};
