#include "zelconfirmwid.h"

#include "zelbasepopupwid.h"
#include "zeldpitool.h"
#include "zelshrinkingparts.h"
#include "zelstylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ZELConfirmWid *ZELConfirmWid::showConfirm(QString title, QString content, int buttons,
                                          QWidget *parent, QStringList buttonTexts)
{
    auto *frame = new ZELBasePopupWid(QString(), parent);
    auto *box = new ZELConfirmWid(nullptr);
    frame->showTitle(false);
    frame->setContent(box);
    box->setInfo(title, content, buttons);
    box->setButtonTexts(buttonTexts);
    return box;
}

ZELConfirmWid::ZELConfirmWid(QWidget *parent)
    : ZELBasePopContentWid(parent)
{
    buildForm();
    initUi();
    initSize();
    initStyle();
    connect(pushButton_ok, &QPushButton::clicked, this, [this] { answer(&ZELConfirmWid::sigAccept); });
    connect(pushButton_cancel, &QPushButton::clicked, this, [this] { answer(&ZELConfirmWid::sigReject); });
}

// The answer goes out first, then the box asks its frame to go. A handler
// that tears down the window under the box takes the box with it: then there
// is nothing left to close.
void ZELConfirmWid::answer(void (ZELConfirmWid::*signal)())
{
    const QPointer<ZELConfirmWid> self(this);
    emit(this->*signal)();
    if (self)
        emit sigClose();
}

void ZELConfirmWid::buildForm()
{
    setObjectName(QStringLiteral("ZELConfirmWidClass"));
    setWindowTitle(QStringLiteral("ZELConfirmWid"));
    resize(382, 113);

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label_icon = new QLabel(this);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    horizontalLayout->addWidget(label_icon);
    label_title = new QLabel(this);
    label_title->setObjectName(QStringLiteral("label_title"));
    label_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label_title->setTextFormat(Qt::PlainText);
    // A box narrowed by a narrow window (a player at its smallest) wraps its
    // title rather than cutting it.
    label_title->setWordWrap(true);
    horizontalLayout->addWidget(label_title);
    verticalLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label_space = new QLabel(this);
    label_space->setObjectName(QStringLiteral("label_space"));
    horizontalLayout_2->addWidget(label_space);
    label_content = new QLabel;
    label_content->setObjectName(QStringLiteral("label_content"));
    label_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_content->setWordWrap(true);
    // Messages come from the server: shown as they are, never as markup.
    label_content->setTextFormat(Qt::PlainText);
    // A message longer than the window has room for (an upgrade's release
    // notes) scrolls in the box, so the buttons stay in reach; a message
    // that fits shows whole, as a plain label.
    auto *message = new ZELScrollingText(label_content, this);
    message->setObjectName(QStringLiteral("scrollArea_content"));
    horizontalLayout_2->addWidget(message);
    verticalLayout->addLayout(horizontalLayout_2);
    verticalLayout_2->addLayout(verticalLayout);

    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    horizontalLayout_btn = new QHBoxLayout();
    horizontalLayout_btn->setObjectName(QStringLiteral("horizontalLayout_btn"));
    horizontalLayout_btn->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_cancel = new QPushButton(this);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    horizontalLayout_btn->addWidget(pushButton_cancel);
    pushButton_ok = new QPushButton(this);
    pushButton_ok->setObjectName(QStringLiteral("pushButton_ok"));
    horizontalLayout_btn->addWidget(pushButton_ok);
    verticalLayout_2->addLayout(horizontalLayout_btn);
}

void ZELConfirmWid::initUi()
{
    pushButton_cancel->setText(tr("取消"));
    pushButton_ok->setText(tr("确定"));
}

void ZELConfirmWid::initSize()
{
    for (QPushButton *button : {pushButton_cancel, pushButton_ok}) {
        button->setFixedHeight(scaled(32));
        button->setMinimumWidth(scaled(64));
    }
    label_icon->setFixedSize(scaled(16), scaled(16));
    label_space->setFixedWidth(scaled(16));
    horizontalLayout->setSpacing(scaled(6));
    horizontalLayout_2->setSpacing(scaled(6));
    verticalLayout->setSpacing(scaled(10));
    horizontalLayout_btn->setSpacing(scaled(15));
    const int margin = scaled(16);
    verticalLayout_2->setContentsMargins(margin, margin, margin, margin);
    setFixedWidth(scaled(420));
    setMinimumHeight(scaled(100));
}

void ZELConfirmWid::initStyle()
{
    const QString sheet =
        QStringLiteral("QLabel#label_title{font-size:%1px;font-weight:bold;color:%2;}")
            .arg(scaled(16)).arg(textColor())
        + QStringLiteral("QLabel#label_content{font-size:%1px;color:%2;}").arg(scaled(12)).arg(textColor())
        + borderedButtonStyleSheet(QStringLiteral("QPushButton#pushButton_cancel"))
        + filledButtonStyleSheet(QStringLiteral("pushButton_ok"), 14, 10);
    setStyleSheet(sheet);

    const QPixmap icon(QStringLiteral("source/skin/toast/warning.png"));
    if (!icon.isNull())
        label_icon->setPixmap(icon.scaled(label_icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ZELConfirmWid::setInfo(QString title, QString content, int buttons)
{
    if (!(buttons & Ok))
        pushButton_ok->hide();
    if (!(buttons & Cancel))
        pushButton_cancel->hide();
    label_title->setText(title);
    label_content->setText(content);
}

void ZELConfirmWid::setButtonTexts(QStringList texts)
{
    if (texts.size() == 2) {
        pushButton_ok->setText(texts.at(0));
        pushButton_cancel->setText(texts.at(1));
    } else if (texts.size() == 1) {
        pushButton_ok->setText(texts.at(0));
        pushButton_cancel->setText(texts.at(0));
    }
}
