// The "关于" notice: how the program uses the Qt library under its open-source
// licences, who holds Qt's rights, the warranty disclaimer and where the
// source of the very Qt modules the program runs on can be had.
#pragma once

#include "zelbasewid.h"

class QTextEdit;
class QVBoxLayout;

class CAboutWid : public ZELBasePopContentWid
{
    Q_OBJECT

public:
    explicit CAboutWid(QWidget *parent = nullptr);

    // The notice as rich text, naming the Qt version in use.
    static QString noticeHtml();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void buildForm();

    QVBoxLayout *verticalLayout = nullptr;
    QTextEdit *textEdit = nullptr;
};
