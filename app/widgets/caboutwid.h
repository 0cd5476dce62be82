// The "关于" notice: how the program uses the Qt library under its open-source
// licences, who holds Qt's rights, the warranty disclaimer and where the
// source of the very Qt modules the program runs on can be had.
#pragma once

#include "zelbasewid.h"

class QTextBrowser;
class QUrl;
class QVBoxLayout;

class CAboutWid : public ZELBasePopContentWid
{
    Q_OBJECT

public:
    explicit CAboutWid(QWidget *parent = nullptr);

    // The notice as rich text, naming the Qt version in use; it passes the
    // translation step, so a translation may replace it.
    static QString noticeHtml();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void buildForm();
    void openLink(const QUrl &url);

    QVBoxLayout *verticalLayout = nullptr;
    QTextBrowser *textEdit = nullptr;
};
