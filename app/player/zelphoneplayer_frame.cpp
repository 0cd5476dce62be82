// The player window's frame: normal and maximised look, stay on top,
// minimise, moving by the title bar, resizing by the edges and corners, and
// saving the screenshots the phone's control object delivers.
#include "zelphoneplayer.h"

#include "zelscreenshotsaver.h"
#include "zelshadowwidget.h"
#include "zeltoastwid.h"

#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int kShadowMargin = 5;

} // namespace

void ZELPhonePlayer::applyFrameLook(bool maximised)
{
    const int radius = maximised ? 0 : kShadowMargin;
    widget_bg->setStyleSheet(
        QStringLiteral("QWidget#widget_bg{background-color:#FFFFFF;border-radius:%1px;}").arg(radius));
    widget_title->setStyleSheet(QStringLiteral("QWidget#widget_title{background-color:#F7F7F7;"
                                               "border-top-left-radius:%1px;border-top-right-radius:%1px;}")
                                    .arg(radius));
    widget_shadow->setShadowEnabled(!maximised);
    const int margin = maximised ? 0 : kShadowMargin;
    verticalLayout_3->setContentsMargins(margin, margin, margin, margin);
}

void ZELPhonePlayer::on_pushButton_max_clicked()
{
    const bool maximised = pushButton_max->isChecked();
    if (maximised) {
        showMaximized();
    } else {
        showNormal();
        // A rotation while maximised changed the normal size: restore to it.
        if (std::exchange(bTurnedWhileMaximised, false))
            resize(sizeNormal);
    }
    applyFrameLook(maximised);
}

void ZELPhonePlayer::changeEvent(QEvent *event)
{
    ZELBaseWid::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMinimized())
        return;
    // Maximised or back at the normal size by another hand than the button
    // (the application raising the player of a phone opened again, the
    // window system): the button, the look and the turn follow the window.
    const bool maximised = isMaximized();
    if (maximised == pushButton_max->isChecked())
        return;
    pushButton_max->setChecked(maximised);
    on_pushButton_max_clicked();
}

void ZELPhonePlayer::on_pushButton_top_clicked()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, pushButton_top->isChecked());
    // Changing the flags hides the window.
    show();
}

void ZELPhonePlayer::on_pushButton_min_clicked()
{
    showMinimized();
}

void ZELPhonePlayer::on_pushButton_close_clicked()
{
    close();
}

void ZELPhonePlayer::recordGeometry(const QPoint &cursor)
{
    last.cursor = cursor;
    last.size = size();
    last.geometry = geometry();
}

void ZELPhonePlayer::mousePressEvent(QMouseEvent *event)
{
    ZELBaseWid::mousePressEvent(event);
    if (windowState() == Qt::WindowMaximized)
        return;
    if (event->buttons() == Qt::LeftButton && nDirection != zelframe::ZoneNone) {
        bResizePress = true;
        return;
    }
    const QRect title(widget_title->mapTo(this, QPoint(0, 0)), widget_title->size());
    if (event->button() == Qt::LeftButton && title.contains(event->pos())) {
        bDrag = true;
        ptDrag = event->globalPos();
    }
}

void ZELPhonePlayer::mouseMoveEvent(QMouseEvent *event)
{
    ZELBaseWid::mouseMoveEvent(event);
    if (windowState() == Qt::WindowMaximized)
        return;
    followCursor(event->pos());
    if (bResizePress && nDirection != zelframe::ZoneNone) {
        const QSize minimum = minimumSize().expandedTo(minimumSizeHint());
        const zelframe::ResizeResult step =
            zelframe::resizeStep(nDirection, event->globalPos(), last, geometry(), minimum);
        if (step.geometry.size() != size())
            resize(step.geometry.size());
        if (step.geometry.topLeft() != pos())
            move(step.geometry.topLeft());
    }
    if (bDrag) {
        const QPoint cursor = event->globalPos();
        move(pos() + cursor - ptDrag);
        ptDrag = cursor;
    }
    recordGeometry(event->globalPos());
}

void ZELPhonePlayer::followCursor(const QPoint &pos, bool edgesHere)
{
    // The zone is held from the press on: a quick first move that already
    // left the edge band still resizes.
    if (bResizePress || windowState() == Qt::WindowMaximized)
        return;
    nDirection = edgesHere ? zelframe::zoneAt(pos, size()) : zelframe::ZoneNone;
    setCursor(zelframe::cursorOf(nDirection));
}

bool ZELPhonePlayer::passesPressesOn(const QWidget *child) const
{
    // The frame's panels and texts pass a press on; the video keeps it as a
    // touch, and the buttons, the tool bar and a popup keep theirs.
    const QWidget *const parts[] = {widget_shadow, widget_bg,       widget_title,   label_title,
                                    widget_view,   widget_progress, label_progress, widget_oper};
    return !child || std::find(std::begin(parts), std::end(parts), child) != std::end(parts);
}

void ZELPhonePlayer::endFrameGesture()
{
    setCursor(Qt::ArrowCursor);
    nDirection = zelframe::ZoneNone;
    bResizePress = false;
    bDrag = false;
    ptDrag = QPoint(-1, -1);
}

void ZELPhonePlayer::mouseReleaseEvent(QMouseEvent *event)
{
    ZELBaseWid::mouseReleaseEvent(event);
    endFrameGesture();
}

void ZELPhonePlayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    ZELBaseWid::mouseDoubleClickEvent(event);
}

void ZELPhonePlayer::saveScreenshot(const std::function<bool(const QString &)> &save, const QString &format)
{
    const QString proposed =
        zelscreenshot::proposedFileName(strCid, QDateTime::currentMSecsSinceEpoch(), format);
    // The dialog runs its own event loop: the window may be closed and
    // deleted before it returns.
    QPointer<ZELPhonePlayer> self(this);
    const QString chosen = zelscreenshot::choosePath(proposed);
    if (chosen.isEmpty())
        return;
    const bool saved = save(zelscreenshot::withExtension(chosen, format));
    if (!self)
        return;
    if (saved)
        ZELToastWid::showToast(this, ZELToastWid::ToastSuccess, tr("保存成功"), 3);
    else
        ZELToastWid::showToast(this, ZELToastWid::ToastError, tr("保存失败"), 3);
}

void ZELPhonePlayer::sltSaveCaptureImgData(QImage image)
{
    // The orientation is the window's when the picture came, not after the dialog.
    const bool landscape = bHortial;
    saveScreenshot([image, landscape](const QString &path) { return zelscreenshot::saveFrame(image, landscape, path); },
                   QStringLiteral("jpg"));
}

void ZELPhonePlayer::sltSaveCaptureImg(QByteArray data, QString strFormat)
{
    const bool landscape = bHortial;
    saveScreenshot(
        [data, strFormat, landscape](const QString &path) {
            return zelscreenshot::saveEncoded(data, strFormat, landscape, path);
        },
        strFormat);
}
