// The video label: shows one phone's screen in a centred rectangle with the
// phone's aspect ratio, turned for landscape, and maps points of the label to
// points of the phone's portrait screen (0..1 on each axis inside the picture,
// below 0 or above 1 beside it).
//
// In the player window it has no phone id: the window's event filter reads
// its touches through takeTouch(). In the sync views it is given a phone id
// and sends its own mouse, key and input-method events to the device model.
#pragma once

#include "zelheldkeys.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QRect>
#include <QString>

class QMouseEvent;

class ZELImageLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ZELImageLabel(QWidget *parent = nullptr);

    // Stores a picture for painting; a null picture is ignored. A picture whose
    // orientation differs from the label's is turned in landscape only.
    void setImage(QImage img);
    void setHortial(bool b);
    bool isHortial() const { return bHortial; }
    // A non-empty id switches on the label's own input forwarding.
    void setCid(QString cid);
    QString cid() const { return strCid; }
    // Own input repeated on the other operated phones (true) or for this phone alone.
    void setMain(bool b);
    void setFillColor(Qt::GlobalColor c);
    // Paints the bars beside the picture in this colour instead of leaving
    // them to the parent. The label is then opaque: a new frame repaints the
    // label alone, not the widgets under it. An invalid colour restores the
    // see-through bars.
    void setBarColor(const QColor &c);

    QRect imageRect() const { return rectImage; }
    QImage image() const { return imgCurrent; }

    // The cursor's current position as a point of the phone screen, not clamped.
    QPointF normalizedPos() const;
    bool isCursorInImage() const;
    // A point of the label as a point of the phone screen, not clamped: left
    // of or above the picture gives values below 0.
    QPointF normalizedPoint(const QPointF &labelPos) const;
    bool isInImage(const QPointF &labelPos) const;

    // What a mouse event on the label means for the phone's touch screen: a
    // press (a double click is a press too), a move while pressed, or the
    // release that ends a press, each at the event's point, not clamped (a
    // release goes where the mouse was let go, not back to the press point).
    // False when it means nothing: a move or release without a press,
    // or, with onlyInImage, a first press beside the picture.
    bool takeTouch(const QMouseEvent &event, bool onlyInImage, QEvent::Type *type, QPointF *point);

signals:
    void sigReleaseKey();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateImageRect();
    // Sends one of the label's own touches; true when the event was one.
    bool sendTouch(QMouseEvent *event);
    void sendKey(QKeyEvent *event, bool released);
    void sendKey(int key, bool released);
    // Releases on the phones every key pressed here and not released yet.
    void releaseKeys();

    QRect rectImage;
    bool bHortial = false;
    QImage imgCurrent;
    QPointF ptPress;
    bool bPress = false;
    bool bMain = false;
    QString strCid;
    ZELHeldKeys heldKeys; // keys pressed here whose releases the phones are owed
    Qt::GlobalColor colorFill = Qt::white;
    QColor colorBars;
};
