#include "zelimagelabel.h"

#include "zeldevicemodel.h"
#include "zelkeymap.h"

#include <QCursor>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <utility>

namespace {

// The phone screen the rectangle takes its aspect ratio from.
const QSize kPortraitScreen(720, 1280);

bool isLandscape(const QSize &size)
{
    return size.width() > size.height();
}

bool isPortrait(const QSize &size)
{
    return size.width() < size.height();
}

QImage turned(const QImage &img, qreal degrees)
{
    return img.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
}

} // namespace

ZELImageLabel::ZELImageLabel(QWidget *parent)
    : QLabel(parent)
{
}

void ZELImageLabel::setImage(QImage img)
{
    if (img.isNull())
        return;
    const bool sameOrientation = bHortial ? isLandscape(img.size()) : isPortrait(img.size());
    if (!sameOrientation && bHortial)
        imgCurrent = turned(img, -90);
    else
        imgCurrent = std::move(img);
    if (parentWidget() ? isVisibleTo(parentWidget()) : isVisible())
        update(rectImage);
}

void ZELImageLabel::setHortial(bool b)
{
    if (b == bHortial)
        return;
    bHortial = b;
    updateImageRect();
    if (imgCurrent.isNull())
        return;
    if (bHortial ? isLandscape(imgCurrent.size()) : isPortrait(imgCurrent.size()))
        return;
    imgCurrent = turned(imgCurrent, bHortial ? -90 : 90);
    update();
}

void ZELImageLabel::setCid(QString cid)
{
    strCid = std::move(cid);
}

void ZELImageLabel::setMain(bool b)
{
    bMain = b;
}

void ZELImageLabel::setFillColor(Qt::GlobalColor c)
{
    colorFill = c;
}

void ZELImageLabel::setBarColor(const QColor &c)
{
    colorBars = c;
    setAttribute(Qt::WA_OpaquePaintEvent, c.isValid() && c.alpha() == 255);
    update();
}

QPointF ZELImageLabel::normalizedPos() const
{
    return normalizedPoint(mapFromGlobal(QCursor::pos()));
}

bool ZELImageLabel::isCursorInImage() const
{
    return isInImage(mapFromGlobal(QCursor::pos()));
}

QPointF ZELImageLabel::normalizedPoint(const QPointF &labelPos) const
{
    const qreal w = rectImage.width();
    const qreal h = rectImage.height();
    if (w <= 0 || h <= 0)
        return QPointF();
    const qreal px = labelPos.x() - rectImage.x();
    const qreal py = labelPos.y() - rectImage.y();
    // A landscape picture is the portrait screen turned by -90 degrees: its
    // left edge is the phone's top edge, its top edge the phone's right edge.
    if (bHortial)
        return QPointF(1.0 - py / h, px / w);
    return QPointF(px / w, py / h);
}

bool ZELImageLabel::isInImage(const QPointF &labelPos) const
{
    // Edges included: the right and bottom edges lie at x + width and y + height.
    return labelPos.x() >= rectImage.x() && labelPos.y() >= rectImage.y() &&
           labelPos.x() <= rectImage.x() + rectImage.width() && labelPos.y() <= rectImage.y() + rectImage.height();
}

bool ZELImageLabel::takeTouch(const QMouseEvent &event, bool onlyInImage, QEvent::Type *type, QPointF *point)
{
    // Not clamped: a finger that slides off the picture goes on beyond the
    // screen's edge, below 0 or above 1, and the phone decides what that means.
    const QPointF at = normalizedPoint(event.localPos());
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt reports the second press of a double click as its own event
        // type; for the phone it is a press like the first.
        if (!bPress && onlyInImage && !isInImage(event.localPos()))
            return false;
        bPress = true;
        ptPress = at;
        *type = QEvent::MouseButtonPress;
        break;
    case QEvent::MouseMove:
        if (!bPress)
            return false;
        *type = QEvent::MouseMove;
        break;
    case QEvent::MouseButtonRelease:
        if (!bPress)
            return false;
        bPress = false;
        *type = QEvent::MouseButtonRelease;
        break;
    default:
        return false;
    }
    *point = at;
    return true;
}

void ZELImageLabel::updateImageRect()
{
    QSize fitted = bHortial ? kPortraitScreen.transposed() : kPortraitScreen;
    fitted.scale(size(), Qt::KeepAspectRatio);
    rectImage = QRect((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                      fitted.height());
}

void ZELImageLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (colorBars.isValid() && !rectImage.contains(event->rect())) {
        const QRegion bars = QRegion(rect()).subtracted(rectImage);
        for (const QRect &bar : bars)
            painter.fillRect(bar, colorBars);
    }
    if (imgCurrent.isNull()) {
        painter.fillRect(rectImage, colorFill);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rectImage, imgCurrent);
}

void ZELImageLabel::resizeEvent(QResizeEvent *event)
{
    updateImageRect();
    QLabel::resizeEvent(event);
}

bool ZELImageLabel::sendTouch(QMouseEvent *event)
{
    QEvent::Type type;
    QPointF point;
    if (!takeTouch(*event, false, &type, &point))
        return false;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    if (bMain)
        model->mouseEvent(type, point, strCid, true);
    else
        model->mouseEvent(type, point, strCid);
    return true;
}

void ZELImageLabel::mousePressEvent(QMouseEvent *event)
{
    if (strCid.isEmpty())
        return;
    sendTouch(event);
    QLabel::mousePressEvent(event);
}

void ZELImageLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (strCid.isEmpty())
        return;
    sendTouch(event);
    QLabel::mousePressEvent(event);
}

void ZELImageLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (strCid.isEmpty())
        return;
    sendTouch(event);
}

void ZELImageLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (strCid.isEmpty())
        return;
    sendTouch(event);
    QLabel::mouseReleaseEvent(event);
}

void ZELImageLabel::inputMethodEvent(QInputMethodEvent *event)
{
    if (strCid.isEmpty())
        return;
    QWidget::inputMethodEvent(event);
    // An empty commit is passed on too: the device model decides what it
    // means (the single-phone form hands it to the phone, the repeating one
    // drops it).
    const std::string text = event->commitString().toStdString();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    if (bMain)
        model->inputString(text, strCid, true);
    else
        model->inputString(text, strCid);
}

void ZELImageLabel::sendKey(QKeyEvent *event, bool released)
{
    // A key without a virtual-key code goes as code 0, as the system gives it.
    const int key = zelplatform::virtualKeyOf(*event);
    // A release whose press went elsewhere is not the phones': it would reach
    // them as a stray key-up.
    if (!released)
        heldKeys.press(key, event->isAutoRepeat());
    else if (!heldKeys.release(key, event->isAutoRepeat()))
        return;
    sendKey(key, released);
}

void ZELImageLabel::sendKey(int key, bool released)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    if (bMain)
        model->onKeyEvent(key, released, strCid, true);
    else
        model->onKeyEvent(key, released, strCid);
}

void ZELImageLabel::releaseKeys()
{
    for (int key : heldKeys.takeAll())
        sendKey(key, true);
}

void ZELImageLabel::keyPressEvent(QKeyEvent *event)
{
    if (strCid.isEmpty())
        return;
    sendKey(event, false);
    QLabel::keyPressEvent(event);
}

void ZELImageLabel::keyReleaseEvent(QKeyEvent *event)
{
    if (strCid.isEmpty())
        return;
    emit sigReleaseKey();
    sendKey(event, true);
    QWidget::keyReleaseEvent(event);
}

void ZELImageLabel::focusOutEvent(QFocusEvent *event)
{
    // The keys' releases go wherever the keyboard went (a menu, another
    // window): the phones would keep them pressed.
    releaseKeys();
    QLabel::focusOutEvent(event);
}
