// One phone in an expanded group of the group list: a check box that puts the
// phone into or out of the selection, a dot in the colour of its state, its
// name and its remaining service time, which gives way to an info button on
// hover. The group row creates, fills, places and deletes it, and refills it
// with another phone as the list scrolls; its check box follows the device
// model's selection signals by itself.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVariant;
class QVBoxLayout;
class ZELElidedLabel;

class ZELPhoneGroupItem : public ZELBaseWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELPhoneGroupItem)

public:
    explicit ZELPhoneGroupItem(QWidget *parent = nullptr);

    // Sets only what differs from what the row shows: the group row refills
    // its rows on every refresh of the group.
    void setDevice(const LogicStruct::device_node &device, const bool &selected);
    QString cid() const { return m_cid; }
    QString stateColour() const { return m_stateColour; }

    // The remaining service time as the row shows it.
    static QString remainTimeText(qint64 remainTime);
    // Every row's fixed height.
    static int rowHeight();

signals:
    void sigFunction(int action, QString str);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupForm();
    void initConnect();
    void onSelectionChanged();
    void setPropertyIfChanged(const char *name, const QVariant &value);

    QString m_cid;
    QString m_stateColour;
    QString m_appliedStateStyle; // what label_state's own style sheet holds

    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_bg = nullptr;
    QHBoxLayout *horizontalLayout_layout = nullptr;
    QCheckBox *pushButton_check = nullptr;
    QWidget *widget_itemInfo = nullptr;
    QHBoxLayout *horizontalLayout_info = nullptr;
    QLabel *label_state = nullptr;
    ZELElidedLabel *label_name = nullptr;
    QPushButton *pushButton_oper = nullptr;
    QLabel *label_time = nullptr;
};
