#include "cupgradewid.h"

#include "downloadfilehttps.h"
#include "installgate.h"
#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldpitool.h"
#include "zelexternalurl.h"
#include "zelprogramexit.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"
#include "zelupgradesettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kForcedUpgrade = 1;

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    return button;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    return label;
}

} // namespace

CUpgradeWid::CUpgradeWid(QWidget *parent)
    : ZELBasePopContentWid(parent)
{
    buildForm();
    initUi();
    initSize();
    initStyle();
}

CUpgradeWid *CUpgradeWid::showUpgrade(QString url, int type)
{
    auto *frame = new ZELBasePopupWid(QString(), nullptr);
    auto *content = new CUpgradeWid(frame);
    content->startDownload(std::move(url), type);
    frame->showTitle(false);
    frame->setContent(content);
    return content;
}

void CUpgradeWid::startDownload(QString url, int type)
{
    m_type = type;
    const QString folder = ZELConfig::settingsFolder() + QLatin1String("/install");
    m_download = new DownLoadFileHttps(std::move(url), folder, this);
    connect(m_download, &DownLoadFileHttps::sigProgress, this, &CUpgradeWid::sltUpdateProgress);
    connect(m_download, &DownLoadFileHttps::sigDownloadFinished, this, &CUpgradeWid::sltFinish);
    m_download->beginDownload();
}

void CUpgradeWid::buildForm()
{
    setObjectName(QStringLiteral("CUpgradeWidClass"));
    setWindowTitle(QStringLiteral("CUpgradeWid"));
    resize(495, 202);

    verticalLayout_6 = new QVBoxLayout(this);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setSpacing(0);
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    widget_upgradebg = new QWidget(this);
    widget_upgradebg->setObjectName(QStringLiteral("widget_upgradebg"));
    verticalLayout_6->addWidget(widget_upgradebg);

    verticalLayout_5 = new QVBoxLayout(widget_upgradebg);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(0);
    verticalLayout_5->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(widget_upgradebg);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    verticalLayout_5->addWidget(stackedWidget);

    page_result = new QWidget;
    page_result->setObjectName(QStringLiteral("page_result"));
    verticalLayout_3 = new QVBoxLayout(page_result);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(50);
    verticalLayout_2->setContentsMargins(0, 20, 0, 20);
    verticalLayout_3->addLayout(verticalLayout_2);

    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(10);
    label_img = makeLabel(page_result, "label_img", QString());
    verticalLayout->addWidget(label_img, 0, Qt::AlignHCenter);
    label_tips = makeLabel(page_result, "label_tips", QStringLiteral("下载完成"));
    verticalLayout->addWidget(label_tips);
    label_status = makeLabel(page_result, "label_status", QStringLiteral("快来体验全新版本吧"));
    verticalLayout->addWidget(label_status);
    verticalLayout_2->addLayout(verticalLayout);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_install = makeButton(page_result, "pushButton_install", QStringLiteral("立即安装"));
    pushButton_open = makeButton(page_result, "pushButton_open", QStringLiteral("打开官网"));
    pushButton_continue = makeButton(page_result, "pushButton_continue", QStringLiteral("继续使用"));
    pushButton_exit = makeButton(page_result, "pushButton_exit", QStringLiteral("退出程序"));
    for (QPushButton *button : {pushButton_install, pushButton_open, pushButton_continue, pushButton_exit})
        horizontalLayout->addWidget(button);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addLayout(horizontalLayout);
    stackedWidget->addWidget(page_result);

    page_download = new QWidget;
    page_download->setObjectName(QStringLiteral("page_download"));
    verticalLayout_4 = new QVBoxLayout(page_download);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(10);
    verticalLayout_4->setContentsMargins(20, 0, 20, 0);
    verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    progressBar = new QProgressBar(page_download);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setAlignment(Qt::AlignCenter);
    verticalLayout_4->addWidget(progressBar);
    label_download = makeLabel(page_download, "label_download", QStringLiteral("TextLabel"));
    label_download->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayout_4->addWidget(label_download);
    verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget->addWidget(page_download);
    stackedWidget->setCurrentIndex(0);

    QMetaObject::connectSlotsByName(this);
}

void CUpgradeWid::initUi()
{
    label_download->setText(QStringLiteral("正在下载更新包，请稍后"));
    pushButton_continue->setText(QStringLiteral("继续使用"));
    pushButton_install->setText(QStringLiteral("立即安装"));
    pushButton_open->setText(QStringLiteral("打开官网"));
    pushButton_exit->setText(QStringLiteral("退出程序"));
    stackedWidget->setCurrentWidget(page_download);
    progressBar->setValue(0);
    for (QPushButton *button : {pushButton_install, pushButton_open, pushButton_continue, pushButton_exit})
        button->hide();
    setMinimumWidth(scaled(420));
}

void CUpgradeWid::initSize()
{
    for (QPushButton *button : {pushButton_install, pushButton_open, pushButton_continue, pushButton_exit})
        button->setFixedSize(scaled(90), scaled(32));
    label_img->setFixedSize(scaled(60), scaled(60));
}

void CUpgradeWid::initStyle()
{
    QString sheet = borderedButtonStyleSheet(QStringLiteral("QPushButton#pushButton_continue"));
    sheet += QStringLiteral("QPushButton#pushButton_install,#pushButton_open{font-size:%1px;background-color:%2;"
                            "border:none;border-radius:%3px;color:%4;}")
                 .arg(scaled(14))
                 .arg(colorByIndex(0))
                 .arg(scaled(4))
                 .arg(QStringLiteral("#FFFFFF"));
    sheet += QStringLiteral("QPushButton#pushButton_install:hover,#pushButton_open:hover{font-size:%1px;"
                            "background-color:%2;border:none;border-radius:%3px;color:%4;}")
                 .arg(scaled(14))
                 .arg(colorByIndex(1))
                 .arg(scaled(4))
                 .arg(QStringLiteral("#FFFFFF"));
    sheet += QStringLiteral("QLabel#label_status,#label_download{font-size:%1px;color:%2;}")
                 .arg(scaled(14))
                 .arg(QStringLiteral("#8c8c8c"));
    sheet += QStringLiteral("QLabel#label_tips{font-size:%1px;color:%2;}").arg(scaled(20)).arg(QStringLiteral("#1D1D1D"));
    sheet += borderedButtonStyleSheet(QStringLiteral("QPushButton#pushButton_exit"));
    setStyleSheet(sheet);

    progressBar->setStyleSheet(
        QStringLiteral("QProgressBar {border: 1px solid %1;border-radius:5px;background-color:%2;font-size:%3px;"
                       "color:%4;height:%5px;}QProgressBar::chunk{border-radius:5px;background-color:%6;}")
            .arg(colorByIndex(2))
            .arg(colorByIndex(3))
            .arg(scaled(14))
            .arg(QStringLiteral("#1D1D1D"))
            .arg(scaled(40))
            .arg(QStringLiteral("#06b025")));
    progressBar->setAlignment(Qt::AlignCenter);
}

void CUpgradeWid::sltUpdateProgress(qlonglong bytesRead, qlonglong totalBytes, double progress)
{
    // Without a known total there is no ratio to show.
    if (totalBytes <= 0 || !std::isfinite(progress))
        return;
    const double x = progress * 100;
    int value = int(x);
    if (x > 0 && value == 0)
        value = 1;
    qDebug() << "CUpgradeWid::sltUpdateProgress:" << value;
    if (value >= 0 && value <= 100)
        progressBar->setValue(value);
}

void CUpgradeWid::sltFinish(bool bsucc, QString filePath)
{
    m_installerPath = filePath;
    m_signature = bsucc && m_download ? m_download->signature() : QByteArray();
    if (bsucc)
        showSuccess();
    else
        showFailure(QStringLiteral("请尝试到官网下载最新安装包更新"));
}

void CUpgradeWid::showSuccess()
{
    stackedWidget->setCurrentWidget(page_result);
    pushButton_install->show();
    showResult(QStringLiteral("source/skin/download/succ.png"), QStringLiteral("下载成功"),
               QStringLiteral("快来体验全新版本吧"));
}

void CUpgradeWid::showFailure(const QString &text)
{
    stackedWidget->setCurrentWidget(page_result);
    pushButton_install->hide();
    pushButton_open->show();
    const bool forced = m_type == kForcedUpgrade;
    pushButton_exit->setVisible(forced);
    pushButton_continue->setVisible(!forced);
    showResult(QStringLiteral("source/skin/download/error.png"), QStringLiteral("更新失败"), text);
}

void CUpgradeWid::showResult(const QString &icon, const QString &title, const QString &text)
{
    const QPixmap pixmap(icon);
    label_img->setPixmap(pixmap.isNull() ? QPixmap()
                                         : pixmap.scaled(label_img->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    label_tips->setText(title);
    label_status->setText(text);
}

void CUpgradeWid::on_pushButton_install_clicked()
{
    QString error;
    const zelplatform::InstallGate gate(zelupgrade::publisherKey());
    if (!gate.verifyAndStart(m_installerPath, m_signature, &error)) {
        qWarning().noquote() << "CUpgradeWid: installer not started:" << error;
        showFailure(QStringLiteral("安装包未通过校验或无法启动，请到官网下载"));
        return;
    }
    qDebug() << "CUpgradeWid:: installer started";
    emit sigStartInstall();
    zelshell::requestProgramExit();
}

void CUpgradeWid::on_pushButton_open_clicked()
{
    // The popup stays as it is; only a site the desktop could not open is
    // worth a word, or the click would seem to do nothing.
    const QUrl site = zelupgrade::productSite();
    if (zelweb::isWebAddress(site) && !zelweb::openExternalUrl(site))
        ZELToastWid::showToast(this, 2, zelweb::noBrowserText(), 3);
}

void CUpgradeWid::on_pushButton_continue_clicked()
{
    emit sigClose();
}

void CUpgradeWid::on_pushButton_exit_clicked()
{
    emit sigExit();
    emit sigClose();
    zelshell::requestProgramExit();
}
