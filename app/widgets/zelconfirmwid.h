// The confirm box: a warning icon, a bold title, the message under it and up
// to two buttons, in an untitled popup frame over a parent window. Callers
// connect to the returned box's sigAccept / sigReject; the box and its frame
// are deleted after those handlers have run.
#pragma once

#include "zelbasewid.h"

#include <QStringList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZELConfirmWid : public ZELBasePopContentWid
{
    Q_OBJECT

public:
    // Button flags: the values of QMessageBox::Ok and QMessageBox::Cancel.
    enum Button { Ok = 0x400, Cancel = 0x400000 };

    // A null parent means the main window. With two texts OK takes the first
    // and Cancel the second, with one text both take it, otherwise they read
    // "确定" and "取消".
    static ZELConfirmWid *showConfirm(QString title, QString content, int buttons,
                                      QWidget *parent = nullptr,
                                      QStringList buttonTexts = QStringList());

    explicit ZELConfirmWid(QWidget *parent = nullptr);

    // Buttons left out by the flags stay hidden for good.
    void setInfo(QString title, QString content, int buttons);
    void setButtonTexts(QStringList texts);

signals:
    void sigAccept();
    void sigReject();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void buildForm();
    void answer(void (ZELConfirmWid::*signal)());

    QVBoxLayout *verticalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_icon = nullptr;
    QLabel *label_title = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_space = nullptr;
    QLabel *label_content = nullptr;
    QHBoxLayout *horizontalLayout_btn = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    QPushButton *pushButton_ok = nullptr;
};
