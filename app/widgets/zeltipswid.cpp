#include "zeltipswid.h"

#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldpitool.h"
#include "zelstylesheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void ZELTipsWid::showTips(int kind)
{
    auto *frame = new ZELBasePopupWid(QString(), nullptr);
    frame->showTitle(false);
    auto *tips = new ZELTipsWid(nullptr);
    tips->setTipText(tipText(kind));
    frame->setContent(tips);
}

QString ZELTipsWid::tipText(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("开发者模式关闭操作成功，进度可在开发者模式操作明细中查看，完成后重启云手机生效；"
                              "详情请查看云手机中设备大师或云手机界面的应用明细中查看。");
    case 1:
        return QStringLiteral("开发者模式开启操作成功，进度可在开发者模式操作明细中查看，完成后重启云手机生效；"
                              "详情请查看云手机中设备大师或云手机界面的应用明细中查看。");
    default:
        return QString();
    }
}

ZELTipsWid::ZELTipsWid(QWidget *parent)
    : ZELBasePopContentWid(parent)
{
    buildForm();
    initUi();
    initSize();
    initStyle();
    QMetaObject::connectSlotsByName(this);
}

void ZELTipsWid::buildForm()
{
    setObjectName(QStringLiteral("ZELTipsWidClass"));
    setWindowTitle(QStringLiteral("ZELTipsWid"));
    resize(523, 249);

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    widget_bg = new QWidget(this);
    widget_bg->setObjectName(QStringLiteral("widget_bg"));
    verticalLayout_2->addWidget(widget_bg);

    verticalLayout = new QVBoxLayout(widget_bg);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label_title = new QLabel(widget_bg);
    label_title->setObjectName(QStringLiteral("label_title"));
    label_title->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(label_title);
    label_content = new QLabel(widget_bg);
    label_content->setObjectName(QStringLiteral("label_content"));
    label_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_content->setWordWrap(true);
    label_content->setTextFormat(Qt::PlainText);
    verticalLayout->addWidget(label_content);
    pushButton = new QPushButton(widget_bg);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    verticalLayout->addWidget(pushButton, 0, Qt::AlignHCenter);
    checkBox = new QCheckBox(widget_bg);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    verticalLayout->addWidget(checkBox, 0, Qt::AlignHCenter);
    verticalLayout->setStretch(1, 1);
}

void ZELTipsWid::initUi()
{
    label_title->setText(tr("提示"));
    pushButton->setText(tr("确定"));
    checkBox->setText(tr("不再提示"));
}

void ZELTipsWid::initSize()
{
    setFixedWidth(scaled(420));
    const int margin = scaled(16);
    verticalLayout->setContentsMargins(margin, margin, margin, margin);
    verticalLayout->setSpacing(scaled(6));
    pushButton->setFixedSize(scaled(64), scaled(32));
}

void ZELTipsWid::initStyle()
{
    const QString sheet =
        filledButtonStyleSheet(QStringLiteral("pushButton"), 12, 10)
        + QStringLiteral("QLabel#label_title{font-size:%1px;color:%2;font-weight:bold;}").arg(scaled(16)).arg(textColor())
        + QStringLiteral("QLabel#label_content{font-size:%1px;color:%2;}").arg(scaled(12)).arg(textColor())
        + checkBoxIndicatorStyleSheet()
        + QStringLiteral("QCheckBox{font-size:%1px;}").arg(scaled(12));
    setStyleSheet(sheet);
}

void ZELTipsWid::setTipText(QString text)
{
    label_content->setText(text);
}

void ZELTipsWid::on_pushButton_clicked()
{
    // Written on every press, also when the box was left as it was.
    ZELConfig::instance()->setNeedTipForRoot(!checkBox->isChecked());
    emit sigClose();
}
