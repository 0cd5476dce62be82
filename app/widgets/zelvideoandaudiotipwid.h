// The notice a player shows when the user asks for the phone's microphone or
// camera: this client cannot feed them, a companion app on an Android phone
// can. An OK button closes it.
#pragma once

#include "zelbasewid.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZELVideoAndAudioTipWid : public ZELBasePopContentWid
{
    Q_OBJECT

public:
    explicit ZELVideoAndAudioTipWid(QWidget *parent = nullptr);

private slots:
    void on_pushButton_ok_clicked();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void buildForm();

    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_icon = nullptr;
    QLabel *label_tips = nullptr;
    QLabel *label_img = nullptr;
    QPushButton *pushButton_ok = nullptr;
};
