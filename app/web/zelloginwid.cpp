#include "zelloginwid.h"

#include "loginchannel.h"
#include "zeldpitool.h"
#include "zelwebsession.h"
#include "zelwebviewbase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

ZELLoginWid::ZELLoginWid(QWidget *parent)
    : QDialog(parent)
{
    buildForm();

    m_channel = new LoginChannel;
    connect(m_channel, &LoginChannel::sigLoginSucc, this, &QDialog::accept);
    connect(m_channel, &ZELWebChannel::sigClose, this, &QDialog::close);
    widget->setChannel(m_channel);
    widget->loadUrl(zelweb::localPageUrl(QStringLiteral("login.html")));

    label_title->setText(tr("登录"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(700, 550);

    initSize();
    initStyle();
}

void ZELLoginWid::buildForm()
{
    setObjectName(QStringLiteral("ZELLoginWidClass"));
    setWindowTitle(QStringLiteral("ZELLoginWid"));

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    widget_bg = new QWidget(this);
    widget_bg->setObjectName(QStringLiteral("widget_bg"));
    verticalLayout = new QVBoxLayout(widget_bg);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);

    widget_title = new QWidget(widget_bg);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    horizontalLayout = new QHBoxLayout(widget_title);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    label_title = new QLabel(widget_title);
    label_title->setObjectName(QStringLiteral("label_title"));
    horizontalLayout->addWidget(label_title);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_close = new QPushButton(widget_title);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    // A push button in a dialog is its default: Enter that the page leaves
    // (a click beside its fields, its own button busy with a sign-in) would
    // close the dialog, and a closed login ends the program. Only a click
    // closes it.
    pushButton_close->setAutoDefault(false);
    horizontalLayout->addWidget(pushButton_close);
    verticalLayout->addWidget(widget_title);

    stackedWidget_content = new QStackedWidget(widget_bg);
    stackedWidget_content->setObjectName(QStringLiteral("stackedWidget_content"));
    page_view = new QWidget;
    page_view->setObjectName(QStringLiteral("page_view"));
    verticalLayout_3 = new QVBoxLayout(page_view);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    widget = new ZELWebViewBase(page_view);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_3->addWidget(widget);
    stackedWidget_content->addWidget(page_view);
    verticalLayout->addWidget(stackedWidget_content, 1);

    verticalLayout_2->addWidget(widget_bg);

    QMetaObject::connectSlotsByName(this);
}

void ZELLoginWid::initSize()
{
    verticalLayout->setContentsMargins(6, 6, 6, 6);
    widget_title->setFixedHeight(scaled(30));
    horizontalLayout->setContentsMargins(scaled(16), 0, scaled(16), 0);
    pushButton_close->setFixedSize(scaled(14), scaled(14));
}

void ZELLoginWid::initStyle()
{
    setStyleSheet(
        QStringLiteral("QLabel#label_title{font-size:%1px;color:#353535;font-weight:bold;}").arg(scaled(14)) +
        QStringLiteral("QPushButton#pushButton_close{border-image:url(source/skin/main_close.png);}") +
        QStringLiteral("QWidget#widget_title{background-color:#F5f5f5;border-top-left-radius:%1px;"
                       "border-top-right-radius:%2px;}")
            .arg(scaled(5))
            .arg(scaled(5)));
}

void ZELLoginWid::on_pushButton_close_clicked()
{
    reject();
}

void ZELLoginWid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(backgroundRole()));
    painter.drawRoundedRect(QRect(5, 5, width() - 10, height() - 10), 5, 5);
}

void ZELLoginWid::mousePressEvent(QMouseEvent *event)
{
    const QRect titleRect(widget_title->mapTo(this, QPoint(0, 0)), widget_title->size());
    if (event->button() == Qt::LeftButton && titleRect.contains(mapFromGlobal(event->globalPos()))) {
        m_dragging = true;
        m_lastPos = event->globalPos();
    }
    QDialog::mousePressEvent(event);
}

void ZELLoginWid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(pos() + event->globalPos() - m_lastPos);
        m_lastPos = event->globalPos();
    }
    QDialog::mouseMoveEvent(event);
}

void ZELLoginWid::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_lastPos = QPoint(-1, -1);
    QDialog::mouseReleaseEvent(event);
}
