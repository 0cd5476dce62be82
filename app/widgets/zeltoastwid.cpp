#include "zeltoastwid.h"

#include "zeldpitool.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

QString ZELToastWid::iconPath(int type)
{
    switch (type) {
    case ToastSuccess:
        return QStringLiteral("source/skin/toast/succ.png");
    case ToastError:
        return QStringLiteral("source/skin/toast/error.png");
    default:
        return QStringLiteral("source/skin/toast/warning.png");
    }
}

ZELToastWid::ZELToastWid(int type, QString text)
    : QWidget(nullptr)
    , m_type(type)
    , m_text(text)
{
    buildForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *shadow = new QGraphicsDropShadowEffect(widget_bg);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    widget_bg->setGraphicsEffect(shadow);
    label_tips->setText(m_text);

    const int iconSize = scaled(16);
    const int inner = scaled(12);
    const int gap = scaled(6);
    const int shadowRoom = scaled(5);
    label_icon->setFixedSize(iconSize, iconSize);
    horizontalLayout->setContentsMargins(inner, inner, inner, inner);
    horizontalLayout->setSpacing(gap);
    verticalLayout_bg->setContentsMargins(shadowRoom, shadowRoom, shadowRoom, shadowRoom);

    QFont font = QApplication::font();
    font.setPixelSize(scaled(14));
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(m_text);
    const int lineHeight = metrics.height();
    setFixedSize(iconSize + textWidth + 2 * inner + gap + 2 * shadowRoom,
                 qMax(iconSize, lineHeight) + 2 * inner + 2 * shadowRoom);
    shadow->setBlurRadius(shadowRoom);

    widget_bg->setStyleSheet(
        QStringLiteral("QWidget#widget_content{background-color:white;border-radius:%1px;}").arg(scaled(5))
        + QStringLiteral("QLabel#label_tips{font-size:%1px;color:#5d5d5d;}").arg(scaled(14))
        + QStringLiteral("QLabel#label_icon{border-image:url(%1);}").arg(iconPath(m_type)));
}

void ZELToastWid::buildForm()
{
    setObjectName(QStringLiteral("ZELToastWidClass"));
    setWindowTitle(QStringLiteral("ZELToastWid"));
    resize(715, 410);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widget_bg = new QWidget(this);
    widget_bg->setObjectName(QStringLiteral("widget_bg"));
    verticalLayout->addWidget(widget_bg);

    verticalLayout_bg = new QVBoxLayout(widget_bg);
    verticalLayout_bg->setObjectName(QStringLiteral("verticalLayout_bg"));
    verticalLayout_bg->setSpacing(0);
    widget_content = new QWidget(widget_bg);
    widget_content->setObjectName(QStringLiteral("widget_content"));
    verticalLayout_bg->addWidget(widget_content);

    horizontalLayout = new QHBoxLayout(widget_content);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label_icon = new QLabel(widget_content);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    horizontalLayout->addWidget(label_icon);
    label_tips = new QLabel(widget_content);
    label_tips->setObjectName(QStringLiteral("label_tips"));
    // Texts are server messages and names: shown as they are, never as markup.
    label_tips->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(label_tips);
}

void ZELToastWid::showToast(QWidget *parent, int type, QString text, int seconds)
{
    auto *toast = new ZELToastWid(type, text);

    QRect over;
    if (parent) {
        over = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    toast->move(over.x() + (over.width() - toast->width()) / 2,
                over.y() + (over.height() - toast->height()) / 2);
    toast->show();

    // Bound to the toast, the timer goes with it if the toast ends first. A
    // coarse timer may fire up to 5 % early: the toast stays its full time.
    const qint64 msecs = qBound<qint64>(0, qint64(seconds) * 1000, INT_MAX);
    QTimer::singleShot(int(msecs), Qt::PreciseTimer, toast, [toast] {
        toast->hide();
        toast->deleteLater();
    });
}
