#include "cgroupmenuwid.h"

#include "zeldpitool.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>

namespace {
const char kKeyProperty[] = "key";
}

CGroupMenuWid::CGroupMenuWid(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *widgetBg = new QWidget(this);
    widgetBg->setObjectName(QStringLiteral("widgetBg"));
    outer->addWidget(widgetBg);

    auto *panel = new QHBoxLayout(widgetBg);
    const int margin = scaled(5);
    panel->setContentsMargins(margin, margin, margin, margin);
    m_scrollArea = new QScrollArea(widgetBg);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel->addWidget(m_scrollArea);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("pwidgetContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setSpacing(0);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->setWidget(m_content);
    m_maxHeight = scaled(400);

    setStyleSheet(QStringLiteral("QWidget#widgetBg{background-color:white;border-radius:5px;border: 2px solid #F7F7F7;}"
                                 "QWidget#pwidgetContent{background-color:white;}"));
}

void CGroupMenuWid::addItem(QString text, QString key)
{
    auto *label = new QLabel;
    // Group names are the user's own: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setProperty(kKeyProperty, key);
    label->setStyleSheet(QStringLiteral("QLabel{background-color:white;color:#353535;font-size:%1px;}").arg(scaled(14))
                         + QStringLiteral("QLabel:hover{background-color:#f1f1f1;border-radius:5px;}"));
    label->setFixedHeight(scaled(32));
    label->setIndent(scaled(5));

    ++m_count;
    m_scrollArea->setFixedHeight(qMin(m_maxHeight, m_count * scaled(32)));
    m_contentLayout->addWidget(label);
    label->installEventFilter(this);
}

void CGroupMenuWid::setWidth(int w)
{
    setFixedWidth(w + scaled(10) + scaled(10));
}

// An entry is chosen by a release on it after a press on it, with any button.
// The press keeps the mouse, so a release anywhere else still comes to the
// entry pressed: sliding off the entry, or off the menu, is how a user backs
// out of a press. The visible part counts: a half-scrolled entry's hidden
// part lies outside the menu.
bool CGroupMenuWid::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = qobject_cast<QLabel *>(watched);
        break;
    case QEvent::MouseButtonRelease: {
        auto *release = static_cast<QMouseEvent *>(event);
        auto *label = qobject_cast<QLabel *>(watched);
        const bool onPressedEntry =
            label && label == m_pressed && label->visibleRegion().contains(release->pos());
        if (release->buttons() == Qt::NoButton)
            m_pressed = nullptr;
        const QString key = onPressedEntry ? label->property(kKeyProperty).toString() : QString();
        if (!key.isEmpty()) {
            emit sigSel(label->text(), key);
            close();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
