#include "zelbasepopupwid.h"

#include "zeldpitool.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <utility>

namespace {

QPointer<QWidget> g_mainWidget;

// Room the frame leaves round a content narrowed (or shortened) to fit it.
constexpr int kNarrowedContentMargin = 40;

QSpacerItem *expandingVertical()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QSpacerItem *expandingHorizontal()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

template<typename Layout>
Layout *tightLayout(QWidget *owner, const char *name)
{
    auto *layout = new Layout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

template<typename Layout>
Layout *tightLayout(const char *name)
{
    return tightLayout<Layout>(nullptr, name);
}

} // namespace

QWidget *getMainWidget()
{
    return g_mainWidget.data();
}

void setMainWidget(QWidget *widget)
{
    g_mainWidget = widget;
}

ZELBasePopupWid::ZELBasePopupWid(QString title, QWidget *parent)
    : ZELBaseWid(parent ? parent : getMainWidget())
{
    buildForm();
    label_title->setText(title);
    initUi();
    initSize();
    initStyle();
    connect(pushButton_close, &QPushButton::clicked, this, &ZELBasePopupWid::onCloseClicked);
    hide();
}

void ZELBasePopupWid::buildForm()
{
    setObjectName(QStringLiteral("ZELBasePopupWidClass"));
    setWindowTitle(QStringLiteral("ZELBasePopupWid"));
    resize(854, 683);

    verticalLayout = tightLayout<QVBoxLayout>(this, "verticalLayout");
    widget_bg_popup = new QWidget(this);
    widget_bg_popup->setObjectName(QStringLiteral("widget_bg_popup"));
    verticalLayout->addWidget(widget_bg_popup);

    verticalLayout_4 = tightLayout<QVBoxLayout>(widget_bg_popup, "verticalLayout_4");
    verticalLayout_3 = tightLayout<QVBoxLayout>("verticalLayout_3");
    verticalLayout_4->addLayout(verticalLayout_3);

    horizontalLayout_2 = tightLayout<QHBoxLayout>("horizontalLayout_2");
    verticalLayout_3->addItem(expandingVertical());
    verticalLayout_3->addLayout(horizontalLayout_2);
    verticalLayout_3->addItem(expandingVertical());
    verticalLayout_3->setStretch(0, 1);
    verticalLayout_3->setStretch(1, 0);
    verticalLayout_3->setStretch(2, 1);

    widget_content = new QWidget(widget_bg_popup);
    widget_content->setObjectName(QStringLiteral("widget_content"));
    horizontalLayout_2->addItem(expandingHorizontal());
    horizontalLayout_2->addWidget(widget_content);
    horizontalLayout_2->addItem(expandingHorizontal());
    horizontalLayout_2->setStretch(0, 1);
    horizontalLayout_2->setStretch(1, 0);
    horizontalLayout_2->setStretch(2, 1);

    verticalLayout_2 = tightLayout<QVBoxLayout>(widget_content, "verticalLayout_2");
    widget_title = new QWidget(widget_content);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    verticalLayout_2->addWidget(widget_title);

    horizontalLayout_title = tightLayout<QHBoxLayout>(widget_title, "horizontalLayout_title");
    label_title = new QLabel(widget_title);
    label_title->setObjectName(QStringLiteral("label_title"));
    // Titles can carry phone names: never read them as markup.
    label_title->setTextFormat(Qt::PlainText);
    label_title->setText(QStringLiteral("标题"));
    horizontalLayout_title->addWidget(label_title, 0, Qt::AlignVCenter);
    horizontalLayout_title->addItem(new QSpacerItem(225, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_close = new QPushButton(widget_title);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_close->setCursor(Qt::PointingHandCursor);
    horizontalLayout_title->addWidget(pushButton_close, 0, Qt::AlignVCenter);

    widget_center = new QWidget(widget_content);
    widget_center->setObjectName(QStringLiteral("widget_center"));
    verticalLayout_2->addWidget(widget_center);
    verticalLayout_content = tightLayout<QVBoxLayout>(widget_center, "verticalLayout_content");
}

void ZELBasePopupWid::initUi()
{
}

void ZELBasePopupWid::initSize()
{
    pushButton_close->setFixedSize(scaled(14), scaled(14));
    widget_title->setFixedHeight(scaled(40));
    horizontalLayout_title->setContentsMargins(scaled(16), 0, scaled(16), 0);
}

void ZELBasePopupWid::initStyle()
{
    widget_bg_popup->setStyleSheet(
        QStringLiteral("QWidget#widget_bg_popup{background-color:rgba(0,0,0,100);}"));
    widget_title->setStyleSheet(
        QStringLiteral("QLabel#label_title{font-size:%1px;color:#353535;font-weight:bold;}").arg(scaled(16))
        + QStringLiteral("QPushButton#pushButton_close{border-image:url(source/skin/main_close.png);}")
        + QStringLiteral("QWidget#widget_title{background-color:#F5f5f5;border-radius:%1px;}").arg(scaled(5)));
    widget_content->setStyleSheet(
        QStringLiteral("QWidget#widget_content{background-color:#FFFFFF;border-radius:%1px;}").arg(scaled(5)));
}

void ZELBasePopupWid::showTitle(bool show)
{
    widget_title->setVisible(show);
    if (!show) {
        const int margin = scaled(5);
        verticalLayout_content->setContentsMargins(margin, margin, margin, margin);
    }
}

void ZELBasePopupWid::hostContent(QWidget *content)
{
    m_content = content;
    verticalLayout_content->addWidget(content);
}

void ZELBasePopupWid::setContent(QWidget *content)
{
    if (!content) {
        deleteLater();
        return;
    }
    hostContent(content);
    // Any popup content can close its frame; a widget of another kind only
    // goes with the frame.
    if (content->metaObject()->indexOfSignal("sigClose()") >= 0)
        connect(content, SIGNAL(sigClose()), this, SLOT(deleteLater()));

    if (!parentWidget()) {
        showAlone(true);
        return;
    }
    m_fitsContentWidth = true;
    content->installEventFilter(this);
    coverParent();
    show();
    raise();
    takeKeyboard();
}

void ZELBasePopupWid::setWebContent(QWidget *page)
{
    if (!page) {
        deleteLater();
        return;
    }
    hostContent(page);
    if (!connect(page, SIGNAL(sigClose()), this, SLOT(deleteLater())))
        qWarning("ZELBasePopupWid: the web page %s has no sigClose()", page->metaObject()->className());

    if (!parentWidget()) {
        showAlone(false);
        return;
    }
    coverParent();
    show();
    raise();
    takeKeyboard();
}

void ZELBasePopupWid::coverParent()
{
    QWidget *host = parentWidget();
    QRect area(QPoint(0, 0), host->size());
    if (const auto *shadowed = dynamic_cast<const ZELShadowMarginsHost *>(host)) {
        const QMargins margins = shadowed->getShadowMargins();
        area = QRect(margins.left(), margins.top(),
                     host->width() - margins.left() - margins.right(),
                     host->height() - margins.top() - margins.bottom());
    }
    setFixedSize(area.size());
    move(area.topLeft());
    if (m_fitsContentWidth)
        fitContent();
    if (!m_followsParent) {
        m_followsParent = true;
        host->installEventFilter(this);
    }
}

// A content wider than the frame is narrowed to fit it with room to spare,
// each time the frame takes its size: a window shrunk under an open popup
// would otherwise leave the panel, its text and scroll bar, hanging over the
// frame's edges. Once the frame has room again the content gets its own
// width back.
void ZELBasePopupWid::fitContentWidth()
{
    QWidget *content = m_content;
    if (!content)
        return;
    const int wanted = qMax(content->sizeHint().width(), ownMinimum(content, Qt::Horizontal, m_width));
    const int narrowed = wanted <= width() ? -1 : qMax(0, width() - kNarrowedContentMargin);
    // The title bar asks for more width than a narrowed content has; the
    // panel keeps to the content, so it keeps its room and stays centred.
    const QMargins margins = verticalLayout_content->contentsMargins();
    widget_content->setMaximumWidth(narrowed < 0 ? QWIDGETSIZE_MAX : narrowed + margins.left() + margins.right());
    fixBound(content, Qt::Horizontal, m_width, narrowed);
}

// The same for the height: a panel taller than the frame (the about notice
// in a low window, a confirm box with a long message) ran past the window's
// bottom edge, its last lines and buttons out of reach. Its content is
// shortened so that the whole panel, title bar included, fits with room to
// spare, whatever the content's layout asks for: the content's own scrolling
// part (the notice's text, the box's message) takes what is missing. The
// height a content wants is the one for the width it will have, so a wrapped
// text counts with its lines at that width.
void ZELBasePopupWid::fitContentHeight()
{
    QWidget *content = m_content;
    if (!content)
        return;
    const int ownLowest = ownMinimum(content, Qt::Vertical, m_height);
    const QMargins margins = verticalLayout_content->contentsMargins();
    const int chrome = (widget_title->isVisibleTo(this) ? widget_title->maximumHeight() : 0) + margins.top()
                       + margins.bottom();
    const int contentWidth =
        qBound(content->minimumWidth(), content->sizeHint().width(), content->maximumWidth());
    const int forWidth = content->hasHeightForWidth() ? content->heightForWidth(contentWidth) : -1;
    const int wanted = qMax(forWidth >= 0 ? forWidth : content->sizeHint().height(), ownLowest);
    const int shortened =
        chrome + wanted <= height() ? -1 : qMax(0, height() - kNarrowedContentMargin - chrome);
    fixBound(content, Qt::Vertical, m_height, shortened);
}

// The content's own lower bound in that direction. Bounds the content set
// itself since the frame fixed one are its own and stay.
int ZELBasePopupWid::ownMinimum(const QWidget *content, Qt::Orientation direction, FixedBound &bound)
{
    const bool across = direction == Qt::Horizontal;
    const int lower = across ? content->minimumWidth() : content->minimumHeight();
    const int upper = across ? content->maximumWidth() : content->maximumHeight();
    if (bound.fixedTo >= 0 && (lower != bound.fixedTo || upper != bound.fixedTo))
        bound.fixedTo = -1;
    return bound.fixedTo >= 0 ? bound.ownMinimum : lower;
}

// Fixes the content at that width or height (-1: gives its own bounds back).
// Bounds change only when the fit does: fixing the same content again would
// lay it out again, and a content whose hints follow its width (a wrapped
// text) would ask for another fit each time.
void ZELBasePopupWid::fixBound(QWidget *content, Qt::Orientation direction, FixedBound &bound, int fixedTo)
{
    if (fixedTo == bound.fixedTo)
        return;
    const bool across = direction == Qt::Horizontal;
    if (fixedTo < 0) {
        if (across) {
            content->setMinimumWidth(bound.ownMinimum);
            content->setMaximumWidth(bound.ownMaximum);
        } else {
            content->setMinimumHeight(bound.ownMinimum);
            content->setMaximumHeight(bound.ownMaximum);
        }
    } else {
        if (bound.fixedTo < 0) {
            bound.ownMinimum = across ? content->minimumWidth() : content->minimumHeight();
            bound.ownMaximum = across ? content->maximumWidth() : content->maximumHeight();
        }
        if (across)
            content->setFixedWidth(fixedTo);
        else
            content->setFixedHeight(fixedTo);
    }
    bound.fixedTo = fixedTo;
}

void ZELBasePopupWid::fitContent()
{
    fitContentWidth();
    fitContentHeight();
}

// A window maximised, restored or resized by the desktop under an open popup
// takes the overlay with it: left at its old size, it would leave part of the
// window usable beside it, or hang over the window's edge.
//
// A content that changes what it needs while it is open (a confirm box gets
// its texts after it is hosted, a wrapped text takes more lines once laid out
// at its width) is fitted again as well: fitted only once, a long message
// stood taller than the window.
bool ZELBasePopupWid::eventFilter(QObject *watched, QEvent *event)
{
    if (m_followsParent && watched == parentWidget() && event->type() == QEvent::Resize)
        coverParent();
    else if (m_fitsContentWidth && watched == m_content && event->type() == QEvent::LayoutRequest)
        fitContent();
    return ZELBaseWid::eventFilter(watched, event);
}

// With no window to cover (nothing passed, no main window yet) the frame
// becomes a window of its own, just big enough for its panel, in the middle
// of the primary screen.
void ZELBasePopupWid::showAlone(bool narrowWideContent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    widget_bg_popup->setStyleSheet(QString());
    QSize size = widget_content->sizeHint();
    QRect available(0, 0, 1280, 720);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        available = screen->availableGeometry();
    if (narrowWideContent && size.width() > available.width()) {
        m_content->setFixedWidth(available.width() - kNarrowedContentMargin);
        size = widget_content->sizeHint();
    }
    // Not fixed: a content that fills in its texts after being hosted (the
    // confirm box does) still gets the room it needs.
    resize(size);
    move(available.x() + (available.width() - size.width()) / 2,
         available.y() + (available.height() - size.height()) / 2);
    show();
    raise();
}

// The overlay shuts the window under it off from the mouse; the keyboard
// goes the same way, so a key meant for the popup never works a button
// hidden under it.
void ZELBasePopupWid::takeKeyboard()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused))) {
        m_focusBefore = focused;
        setFocus(Qt::PopupFocusReason);
    }
}

// The keyboard goes back to the control that had it, as with a dialog: left
// with the closed overlay, the window's keys would reach nothing (a phone's
// video in the player would take no key until clicked).
void ZELBasePopupWid::giveKeyboardBack()
{
    QWidget *back = std::exchange(m_focusBefore, nullptr);
    QWidget *focused = QApplication::focusWidget();
    if (!back || !focused || (focused != this && !isAncestorOf(focused)))
        return;
    if (back->isVisible() && back->isEnabled())
        back->setFocus(Qt::PopupFocusReason);
}

void ZELBasePopupWid::hideEvent(QHideEvent *event)
{
    // Only the frame's own closing: a window minimised under it hides it too.
    if (isHidden())
        giveKeyboardBack();
    ZELBaseWid::hideEvent(event);
}

ZELBasePopupWid::~ZELBasePopupWid()
{
    // A frame deleted while shown is hidden only by the base destructor,
    // too late to pass the keyboard on.
    giveKeyboardBack();
}

// A key pressed in the popup is the popup's. A shortcut of the window under
// the overlay would still take it (Ctrl+V in a player or the sync page pastes
// the desktop's clipboard on the phones behind a confirm box): the key goes
// to the popup's control as a plain key instead.
bool ZELBasePopupWid::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return ZELBaseWid::event(event);
}

// Escape does what the title bar's close button does; a frame without one
// (a confirm box, the upgrade) is not closed by a key.
void ZELBasePopupWid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        pushButton_close->isVisibleTo(this)) {
        event->accept();
        onCloseClicked();
        return;
    }
    ZELBaseWid::keyPressEvent(event);
}

// Tab, and a focused control that turns disabled or hidden (a switch waiting
// for its answer), pass the keyboard on along the window's focus chain, which
// runs through the controls under the overlay too. Tab goes round the frame's
// own controls; a control that drops out leaves the keyboard with the frame
// itself, so a key meant for it never works another button (Space on the close
// button) and Escape still closes.
bool ZELBasePopupWid::focusNextPrevChild(bool next)
{
    QWidget *start = QApplication::focusWidget();
    if (!start || (start != this && !isAncestorOf(start)))
        start = this;
    if (!start->isEnabled() || !start->isVisible()) {
        setFocus(Qt::PopupFocusReason);
        return true;
    }
    for (QWidget *w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void ZELBasePopupWid::onCloseClicked()
{
    if (auto *popContent = qobject_cast<ZELBasePopContentWid *>(m_content.data())) {
        popContent->closeContent();
        return;
    }
    if (auto *webPage = dynamic_cast<ZELPopupWebPage *>(m_content.data())) {
        webPage->closePage();
        return;
    }
    hide();
    deleteLater();
}
