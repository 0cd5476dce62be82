#include "zelvideoandaudiotipwid.h"

#include "zeldpitool.h"
#include "zelshrinkingparts.h"
#include "zelstylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

ZELVideoAndAudioTipWid::ZELVideoAndAudioTipWid(QWidget *parent)
    : ZELBasePopContentWid(parent)
{
    buildForm();
    initUi();
    initSize();
    initStyle();
    QMetaObject::connectSlotsByName(this);
}

void ZELVideoAndAudioTipWid::buildForm()
{
    setObjectName(QStringLiteral("ZELVideoAndAudioTipWidClass"));
    setWindowTitle(QStringLiteral("ZELVideoAndAudioTipWid"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    label_icon = new QLabel(this);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    horizontalLayout->addWidget(label_icon, 0, Qt::AlignVCenter);
    label_tips = new QLabel;
    label_tips->setObjectName(QStringLiteral("label_tips"));
    label_tips->setWordWrap(true);
    label_tips->setTextFormat(Qt::PlainText);
    // Whole wherever the notice has the room; in a player at its smallest the
    // text scrolls rather than push the button out of reach.
    auto *tips = new ZELScrollingText(label_tips, this);
    tips->setObjectName(QStringLiteral("scrollArea_tips"));
    horizontalLayout->addWidget(tips);
    verticalLayout->addLayout(horizontalLayout, 1);

    // In a player narrower or lower than the notice the picture gives way,
    // scaled down and still centred, so the text stays whole and the button
    // in reach.
    label_img = new ZELFittedPicture(this);
    label_img->setObjectName(QStringLiteral("label_img"));
    verticalLayout->addWidget(label_img, 0, Qt::AlignHCenter);
    pushButton_ok = new QPushButton(this);
    pushButton_ok->setObjectName(QStringLiteral("pushButton_ok"));
    verticalLayout->addWidget(pushButton_ok, 0, Qt::AlignHCenter);
}

void ZELVideoAndAudioTipWid::initUi()
{
    pushButton_ok->setText(tr("我知道了"));
    label_tips->setText(tr("麦克风、摄像头可以使用Android手机扫码下载外部APP连接使用；或联系在线客服咨询。"));
}

void ZELVideoAndAudioTipWid::initSize()
{
    const QPixmap icon(QStringLiteral("source/skin/toast/warning.png"));
    if (!icon.isNull())
        label_icon->setPixmap(icon.scaled(scaled(16), scaled(16), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pushButton_ok->setFixedHeight(scaled(30));
    // Only the margin part of the width follows the scale factor.
    setFixedWidth(300 + scaled(20));
    const int margin = scaled(10);
    verticalLayout->setContentsMargins(margin, margin, margin, margin);
    verticalLayout->setSpacing(scaled(10));
}

void ZELVideoAndAudioTipWid::initStyle()
{
    label_img->setPixmap(QPixmap(QStringLiteral("source/skin/microphone.png")));
    pushButton_ok->setStyleSheet(filledButtonStyleSheet(QStringLiteral("pushButton_ok"), 14, 12));
}

void ZELVideoAndAudioTipWid::on_pushButton_ok_clicked()
{
    emit sigClose();
}
