// The notice shown after developer mode was switched for the chosen phones:
// where to follow the progress, that the phones need a restart, and a
// "不再提示" box that turns the notice off for the account.
#pragma once

#include "zelbasewid.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZELTipsWid : public ZELBasePopContentWid
{
    Q_OBJECT

public:
    // Kinds: 0 developer mode switched off, 1 switched on.
    static void showTips(int kind);
    // The message of a kind; empty for any other kind.
    static QString tipText(int kind);

    explicit ZELTipsWid(QWidget *parent = nullptr);

    void setTipText(QString text);

private slots:
    void on_pushButton_clicked();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void buildForm();

    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_bg = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_title = nullptr;
    QLabel *label_content = nullptr;
    QPushButton *pushButton = nullptr;
    QCheckBox *checkBox = nullptr;
};
