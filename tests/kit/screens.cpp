#include "screens.h"

#include "zelelidedtext.h"
#include "zelstylesheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>
#include <QWidget>

namespace testkit {

QString screensDir()
{
    const QString dir = QStringLiteral(ZEL_SCREENS_DIR);
    QDir().mkpath(dir);
    return dir;
}

bool saveScreen(QWidget *w, const QString &name)
{
    if (!w)
        return false;
    const bool saved = w->grab().save(QDir(screensDir()).filePath(name + QStringLiteral(".png")));
    const QStringList clipped = clippedTexts(w);
    const QString cut = QStringLiteral("texts cut in %1: %2").arg(name, clipped.join(QStringLiteral("; ")));
    return QTest::qVerify(clipped.isEmpty(), "clippedTexts(w).isEmpty()", qPrintable(cut), __FILE__, __LINE__)
        && saved;
}

void useProgramStyle()
{
    qApp->setStyleSheet(applicationStyleSheet());
}

namespace {

struct TextRoom
{
    QString text;
    QRect room;
    bool mnemonic = false; // "&&" shows as one "&", as on buttons and check boxes
};

bool textRoom(QWidget *w, TextRoom &out)
{
    // These shorten their text themselves: what they draw must fit.
    if (auto *name = qobject_cast<ZELElidedLabel *>(w)) {
        out = {name->shownText(), name->contentsRect()};
        return true;
    }
    if (auto *box = qobject_cast<ZELElidedCheckBox *>(w)) {
        out = {box->shownText(), box->textRoom(), true};
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return false;
        const int inset = label->margin() + qMax(0, label->indent());
        out = {label->text(), label->contentsRect().adjusted(inset, label->margin(), -inset, -label->margin())};
        return true;
    }
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        out = {box->text(), box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box), true};
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // The hint an empty field shows; a typed text scrolls.
        if (!edit->text().isEmpty())
            return false;
        const QMargins margins = edit->textMargins();
        const int frame = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        out = {edit->placeholderText(),
               edit->contentsRect().adjusted(margins.left(), margins.top(), -margins.right() - frame, -margins.bottom())};
        return true;
    }
    if (auto *tool = qobject_cast<QToolButton *>(w)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return false;
        // Beside the icon the text shares the width with it; under it, not.
        const int icon = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? tool->iconSize().width() : 0;
        out = {tool->text(), tool->contentsRect().adjusted(0, 0, -icon, 0), true};
        return true;
    }
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
        out = {button->text(), button->contentsRect().adjusted(0, 0, -icon, 0), true};
        return true;
    }
    return false;
}

} // namespace

QStringList clippedTexts(QWidget *w)
{
    QStringList clipped;
    if (!w)
        return clipped;
    QList<QWidget *> widgets = w->findChildren<QWidget *>();
    widgets.prepend(w);
    for (QWidget *child : qAsConst(widgets)) {
        if (child != w && !child->isVisibleTo(w))
            continue;
        TextRoom found;
        if (!textRoom(child, found) || found.text.isEmpty())
            continue;
        const QFontMetrics metrics = child->fontMetrics();
        int wide = 0;
        int tall = 0;
        for (const QString &line : found.text.split(QLatin1Char('\n'))) {
            wide = qMax(wide, found.mnemonic ? metrics.size(Qt::TextShowMnemonic, line).width()
                                             : metrics.horizontalAdvance(line));
            tall += metrics.tightBoundingRect(line).height();
        }
        if (wide <= found.room.width() && tall <= found.room.height())
            continue;
        const QString name = child->objectName().isEmpty()
            ? QString::fromLatin1(child->metaObject()->className()) : child->objectName();
        clipped << QStringLiteral("%1 \"%2\": text %3x%4 in %5x%6")
                       .arg(name, found.text).arg(wide).arg(tall)
                       .arg(found.room.width()).arg(found.room.height());
    }
    return clipped;
}

int darkestGrey(const QImage &image, int inset)
{
    int darkest = 255;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace testkit
