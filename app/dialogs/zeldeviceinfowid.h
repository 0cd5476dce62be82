// The popup content that shows one phone: its name, id, remaining rental time,
// maintenance and authorisation state. From it the user renames the phone,
// copies its id, reboots or resets it, and opens the batch-transfer page for it.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"

#include <QScopedPointer>
#include <QString>

class ZELLogicDevice;

class ZELDeviceInfoWid : public ZELBasePopContentWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELDeviceInfoWid)

public:
    // The longest name the server takes, in UTF-16 code units.
    static constexpr int kMaxNameLength = 20;

    explicit ZELDeviceInfoWid(QWidget *parent = nullptr);
    ~ZELDeviceInfoWid() override;

    // Fills the popup once; it does not follow later changes of the record
    // apart from its own rename.
    void setDeviceInfo(const LogicStruct::device_node &node);

    // "剩余时间：%1天%2小时%3分钟" of the low 32 bits of remain_time, read as
    // signed seconds; lessThanHour tells whether under an hour is left.
    static QString remainTimeText(qint64 remainTime, bool *lessThanHour = nullptr);

signals:
    // Only the upload button: ActionBatchTransfer (33) and {"cid": phone id}.
    void sigFunction(int action, QString str);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private slots:
    void on_pushButton_edit_clicked();
    void on_pushButton_copy_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void sltEditNameCallBack(QString errmsg);

private:
    struct Form;

    void initConnect();
    void showResult(bool ok, const QString &msg);
    void confirmThen(const QString &title, const QString &text, void (ZELLogicDevice::*request)(const QString &));

    QScopedPointer<Form> ui;
    ZELLogicDevice *m_logic;
    // The name of the rename on its way: the title takes it when it succeeds,
    // whatever the field holds by then.
    QString m_sentName;
};
