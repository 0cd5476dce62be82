// The popup content that renames every operated phone in one server request:
// a base name and an optional numbering text, which the server turns into the
// phones' names.
#pragma once

#include "zelbasewid.h"

#include <QScopedPointer>

class ZELLogicDevice;

class ZELBatchRenameWid : public ZELBasePopContentWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELBatchRenameWid)

public:
    explicit ZELBatchRenameWid(QWidget *parent = nullptr);
    ~ZELBatchRenameWid() override;

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    struct Form;

    void initConnect();
    void showResult(bool succ, const QString &err);

    QScopedPointer<Form> ui;
    ZELLogicDevice *m_logic;
};
