#include "zelphonegroupwid.h"

#include "updateimageobj.h"
#include "zelactioncode.h"
#include "zelactiondata.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelframecopier.h"
#include "zelgroupdevicemodel.h"
#include "zelstylesheet.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <climits>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kRefreshIntervalMs = 1000;
constexpr int kCardWidth = 216;
constexpr int kCardHeight = 384;
// How far a hovered card's shadow reaches beyond it, plus the pen's half width.
constexpr int kShadowWidth = 5;

// The card with its hover shadow: what a paint of the card covers.
QRect paintedRect(const PhoneCard &card)
{
    return card.cardRect.adjusted(-kShadowWidth, -kShadowWidth, kShadowWidth, kShadowWidth);
}

QPixmap loadIcon(const char *path, const QSize &size)
{
    const QPixmap source(QString::fromLatin1(path));
    if (source.isNull() || size.isEmpty())
        return QPixmap();
    return source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QColor devModeColour(int state)
{
    switch (state) {
    case DevModeOn:
        return QColor(QStringLiteral("#52c41a"));
    case DevModeOff:
        return QColor(QStringLiteral("#FF5141"));
    case DevModePartial:
        return QColor(colorByIndex(4));
    default:
        return QColor(Qt::transparent);
    }
}

QFont pixelFont(const QFont &base, int px)
{
    QFont font(base);
    font.setPixelSize(qMax(1, px));
    return font;
}

// The picture's pixels seen as an opaque image, without a copy, when every
// one of them is opaque; else a null image. An opaque picture in the
// surface's own kind of pixels is drawn as a plain copy, or as a quarter turn
// of its rows when it fits its cell turned, where one that may see through is
// blended pixel by pixel, several times slower for a screen of cards.
QImage opaqueViewOf(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    if (picture.format() == QImage::Format_RGB32)
        return picture;
    if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
        return QImage();
    // A stream's frame was looked at as it was copied; another picture (a
    // screenshot, the default picture) is read here.
    if (!ZELFrameCopier::isOpaque(picture) && !ZELFrameCopier::pixelsOpaque(picture))
        return QImage();
    // Opaque pixels read the same as either kind: the view shares them and
    // keeps the picture alive as long as it lives.
    auto *kept = new QImage(picture);
    QImage view(kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(), QImage::Format_RGB32,
                [](void *info) { delete static_cast<QImage *>(info); }, kept);
    view.setDevicePixelRatio(picture.devicePixelRatio());
    return view;
}

// The smallest rectangle within part of the layer holding every pixel that
// is not fully clear; empty when all are.
QRect shownPart(const QImage &layer, const QRect &part)
{
    int left = part.right() + 1;
    int right = part.left() - 1;
    int top = part.bottom() + 1;
    int bottom = part.top() - 1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        for (int x = part.left(); x <= part.right(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The text on one line centred on the rectangle's middle, cut with an
// ellipsis where it would leave the rectangle's width. A line of text is
// taller than its font's pixel size: a rectangle only as high as an icon
// clipped the descenders and underscores, so the line is given its whole
// height about the same middle.
void drawLine(QPainter &painter, const QRect &rect, const QString &text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QString shown = metrics.elidedText(text, Qt::ElideRight, qMax(0, rect.width()));
    const int height = qMax(rect.height(), metrics.height());
    const QRectF line(rect.left(), rect.top() + (rect.height() - height) / 2.0, rect.width(), height);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace

ZELPhoneGroupWid::ZELPhoneGroupWid(QWidget *parent)
    : ZELBaseWid(parent)
{
    setMouseTracking(true);
    // Every pixel of the grid is painted by it (white between the cards):
    // nothing beneath is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setLayout(new QGridLayout); // carries the outer margins and the spacings
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshIntervalMs);
    m_worker = new UpdateImageObj(this);
    initSize();
    initConnect();
}

ZELPhoneGroupWid::~ZELPhoneGroupWid()
{
    m_refreshTimer->stop();
    // A pass in progress completes; the thread is never killed.
    m_worker->stop();
    delete m_worker;
    m_worker = nullptr;
}

void ZELPhoneGroupWid::initUi()
{
}

void ZELPhoneGroupWid::initStyle()
{
}

void ZELPhoneGroupWid::initSize()
{
    const double z = m_zoom / 100.0;
    m_iconSize = QSize(scaled(14), scaled(14)) * z;
    m_checkPixmap = loadIcon("source/skin/public/checked.png", m_iconSize);
    m_appListPixmap = loadIcon("source/skin/devicelist/appList.png", m_iconSize);
    m_infoPixmap = loadIcon("source/skin/devicelist/info.png", m_iconSize);
    m_dotSize = QSize(scaled(10), scaled(10)) * z;
    m_titleMargins = QMargins(scaled(10), 0, scaled(10), 0) * z;
    m_gap = int(scaled(4) * z);
    m_titleHeight = int(scaled(40) * z);
    m_titleFontPx = int(scaled(14) * z);
    m_stripHeight = int(scaled(66) * z);
    m_lineGap = int(scaled(10) * z);
    m_statusGap = int(scaled(6) * z);
    const int inset = (m_stripHeight - 2 * m_iconSize.height() - m_lineGap) / 2;
    const int stripSide = int(scaled(10) * z);
    m_stripMargins = QMargins(stripSide, inset, stripSide, inset);
    m_statusFontPx = int(scaled(10) * z);
    m_outerMargins = QMargins(scaled(16), scaled(16), scaled(16), scaled(16));
    m_hSpacing = int(scaled(15) * z);
    m_vSpacing = int(scaled(15) * z);

    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        grid->setContentsMargins(m_outerMargins);
        grid->setHorizontalSpacing(m_hSpacing);
        grid->setVerticalSpacing(m_vSpacing);
    }
}

void ZELPhoneGroupWid::initConnect()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigDeviceInfoChanged, this,
            &ZELPhoneGroupWid::onDeviceInfoChanged);
    connect(model, &ZELDeviceModel::sigDeviceAppInfoChanged, this, &ZELPhoneGroupWid::rebuildCards);
    connect(model, &ZELDeviceModel::sigOperateChanged, this, &ZELPhoneGroupWid::rebuildCards);
    connect(model, &ZELDeviceModel::sigStopPlay, this, [this](const QString &cid) { onPlayStateChanged(cid, false); });
    connect(model, &ZELDeviceModel::sigStartPlay, this, [this](const QString &cid) { onPlayStateChanged(cid, true); });
    connect(m_refreshTimer, &QTimer::timeout, this, &ZELPhoneGroupWid::requestImageRefresh);
    connect(this, &ZELPhoneGroupWid::sigUpdateImg, this, &ZELPhoneGroupWid::requestImageRefresh);
    connect(m_worker, &UpdateImageObj::sigImagesUpdated, this, QOverload<>::of(&QWidget::update));
}

void ZELPhoneGroupWid::setZoom(int percent)
{
    if (percent == m_zoom || percent <= 0)
        return;
    m_zoom = percent;
    initSize();
    relayout(width());
    update();
}

void ZELPhoneGroupWid::setOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    relayout(width());
    update();
}

QSize ZELPhoneGroupWid::cardSize() const
{
    const QSize size = QSize(kCardWidth, kCardHeight) * (m_zoom / 100.0);
    return m_orientation == 1 ? size.transposed() : size;
}

QList<PhoneCard> ZELPhoneGroupWid::cards() const
{
    QMutexLocker lock(&m_cardMutex);
    return m_cards;
}

DevModeState ZELPhoneGroupWid::devModeOf(const LogicStruct::device_app_info &info)
{
    if (info.cid.isEmpty())
        return DevModeUnknown;
    const int total = info.total;
    const int on = info.rootAppsCount;
    if (on == total && total > 0)
        return DevModeOn;
    if (total > 0 && on == 0)
        return DevModeOff;
    if (on == 0)
        return DevModeUnknown;
    return DevModePartial;
}

// --- cards ---------------------------------------------------------------------

void ZELPhoneGroupWid::rebuildCards()
{
    // Everything is read from the model first: the card mutex is never held
    // while a model lock is awaited.
    ZELDeviceModel *model = ZELDeviceModel::instance();
    QList<PhoneCard> fresh;
    for (const LogicStruct::device_node &node : model->getSelectDeviceList()) {
        PhoneCard card;
        card.checked = model->isDeviceOperate(node.cid);
        card.playing = model->isDevicePlaying(node.cid);
        card.cid = node.cid;
        card.id = node.id;
        card.userId = node.user_id;
        card.title = node.title;
        card.image = model->getImage(node.cid, false);
        card.devMode = devModeOf(model->getDeviceAppInfo(node.cid));
        fresh.append(card);
    }
    bool any = false;
    {
        QMutexLocker lock(&m_cardMutex);
        m_cards.swap(fresh);
        any = !m_cards.isEmpty();
        m_cardByCid.clear();
        m_cardByCid.reserve(m_cards.size());
        for (int i = m_cards.size() - 1; i >= 0; --i)
            m_cardByCid.insert(m_cards.at(i).cid, i); // the first card of a phone
    }
    relayout(width());
    update();
    if (any)
        m_refreshTimer->start(kRefreshIntervalMs);
    else
        m_refreshTimer->stop();
}

void ZELPhoneGroupWid::relayout(int width)
{
    int minimumHeight = 0;
    {
        QMutexLocker lock(&m_cardMutex);
        minimumHeight = relayoutLocked(width);
    }
    // Outside the lock: a minimum height above the current one resizes the
    // grid at once, and the resize handler takes the lock.
    setMinimumHeight(qMax(0, minimumHeight));
    // A band being drawn or kept shows no hover, as while the pointer moves.
    if (!m_bandActive)
        settleHover();
    emit sigUpdateImg();
}

int ZELPhoneGroupWid::relayoutLocked(int width)
{
    m_lastWidth = width;
    const QSize card = cardSize();
    const int w = card.width();
    const int h = card.height();
    const int s = m_stripHeight;
    const int mh = m_outerMargins.left() + m_outerMargins.right();
    const int mv = m_outerMargins.top() + m_outerMargins.bottom();
    const int columns = qMax(1, (width + m_hSpacing - 2 * mh) / (w + m_hSpacing));
    const int n = m_cards.size();
    const int rows = n / columns + (n % columns ? 1 : 0);

    int x = mh;
    int y = mv;
    for (int i = 0; i < n; ++i) {
        PhoneCard &c = m_cards[i];
        c.cardRect = QRect(x, y, w, h + s);
        c.titleRect = QRect(x, y, w, m_titleHeight);
        c.imageRect = QRect(x, y, w, h);
        c.stripRect = QRect(x, y + h, w, s);
        const int iconLeft = (x + w - 1) - m_stripMargins.right() - m_iconSize.width();
        const int iconTop = y + h + m_stripMargins.top();
        c.appIconRect = QRect(QPoint(iconLeft, iconTop), m_iconSize);
        c.infoIconRect = QRect(QPoint(iconLeft, iconTop + m_iconSize.height() + m_lineGap), m_iconSize);
        if ((i + 1) % columns == 0) {
            x = mh;
            y += h + s + m_vSpacing;
        } else {
            x += w + m_hSpacing;
        }
    }
    keepOverlaysLocked();
    keepBandLocked();
    return (rows - 1) * m_vSpacing + rows * (h + s) + 2 * mv;
}

void ZELPhoneGroupWid::onDeviceInfoChanged(const LogicStruct::device_node &node)
{
    if (!ZELDeviceModel::instance()->isDeviceSelected(node.cid))
        return;
    {
        QMutexLocker lock(&m_cardMutex);
        for (PhoneCard &card : m_cards) {
            if (card.id == node.id) {
                card.title = node.title;
                break;
            }
        }
    }
    update();
}

void ZELPhoneGroupWid::onPlayStateChanged(const QString &cid, bool playing)
{
    {
        // Stopping a selection of thousands sends one of these per phone.
        QMutexLocker lock(&m_cardMutex);
        const auto it = m_cardByCid.constFind(cid);
        if (it != m_cardByCid.constEnd())
            m_cards[it.value()].playing = playing;
    }
    // A phone that starts playing shows its overlay with the next refresh.
    if (!playing)
        update();
}

// --- thumbnails ----------------------------------------------------------------

void ZELPhoneGroupWid::requestImageRefresh()
{
    // At most one pass waits: a slow model never piles passes up.
    if (!m_refreshPending.exchange(true))
        QMetaObject::invokeMethod(m_worker, &UpdateImageObj::updateImg, Qt::QueuedConnection);
}

QVector<QImage> ZELPhoneGroupWid::refreshImages()
{
    QVector<QImage> replaced;
    // One pass at a time: a pass reads the model before it writes the
    // cards, and one that read earlier must not write last.
    QMutexLocker pass(&m_passMutex);
    m_refreshPending.store(false);
    if (m_shown.load()) {
        // Each card not in a player, by its place in the list as it is now.
        struct Entry
        {
            int index;
            qint64 pictureKey; // of the picture its overlay shows; 0 off screen
            QSize cellPixels;
        };
        QVector<Entry> entries;
        QStringList cids;
        {
            QMutexLocker lock(&m_cardMutex);
            entries.reserve(m_cards.size());
            cids.reserve(m_cards.size());
            for (int i = 0; i < m_cards.size(); ++i) {
                const PhoneCard &card = m_cards.at(i);
                if (card.playing)
                    continue;
                Entry entry{i, 0, QSize()};
                const auto overlay = m_overlays.constFind(card.cid);
                if (overlay != m_overlays.constEnd()) {
                    entry.pictureKey = overlay->pictureKey;
                    entry.cellPixels = overlay->cellPixels;
                }
                entries.append(entry);
                cids.append(card.cid);
            }
        }
        // The model's locks may be held for a while: read without the card
        // mutex, so painting and the mouse never wait for a whole pass.
        // Shared: stored frames are never written into.
        const QVector<QImage> pictures = ZELDeviceModel::instance()->getImages(cids);
        // The new pictures of the cards on screen are looked at here, not
        // while painting: a stream's pictures come at their cell's size.
        QVector<QImage> views(entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const Entry &entry = entries.at(i);
            const QImage &picture = pictures.at(i);
            if (entry.cellPixels.isEmpty() || picture.cacheKey() == entry.pictureKey)
                continue;
            const QSize size = picture.size();
            if (size == entry.cellPixels || size == entry.cellPixels.transposed())
                views[i] = opaqueViewOf(picture);
        }
        replaced.reserve(2 * entries.size()); // no allocation under the lock
        {
            QMutexLocker lock(&m_cardMutex);
            for (int i = 0; i < entries.size(); ++i) {
                // The list may have been laid out again meanwhile.
                int index = entries.at(i).index;
                if (index >= m_cards.size() || m_cards.at(index).cid != cids.at(i)) {
                    index = m_cardByCid.value(cids.at(i), -1);
                    if (index < 0)
                        continue; // gone
                }
                PhoneCard &card = m_cards[index];
                if (card.playing)
                    continue; // its player shows the stream
                if (card.image.cacheKey() != pictures.at(i).cacheKey()) {
                    replaced.append(std::move(card.image));
                    card.image = pictures.at(i);
                }
                if (views.at(i).isNull())
                    continue;
                const auto overlay = m_overlays.find(card.cid);
                if (overlay != m_overlays.end() && overlay->cellPixels == entries.at(i).cellPixels) {
                    overlay->pictureKey = card.image.cacheKey();
                    replaced.append(std::move(overlay->picture));
                    overlay->picture = views.at(i);
                }
            }
        }
    }
    m_passCount.fetch_add(1);
    return replaced;
}

// --- painting ------------------------------------------------------------------

void ZELPhoneGroupWid::paintEvent(QPaintEvent *event)
{
    // No smooth pixmap transformation: every picture drawn here is of its
    // cell's size (turned or not) and the layers are copied as they are; with
    // it, the raster engine blends even a plain copy through its slow path.
    QPainter painter(this);
    const QRect area = event->rect();
    {
        QMutexLocker lock(&m_cardMutex);
        paintCards(painter, area);
        // Only the cards on screen keep an overlay.
        const QRect onScreen = visibleRegion().boundingRect();
        for (auto it = m_overlays.begin(); it != m_overlays.end();)
            it = it->at.intersects(onScreen) ? std::next(it) : m_overlays.erase(it);
    }
    if (m_bandActive) {
        const QRect band = m_buttonDown ? bandFrom(m_pressPoint, m_cursorPoint) : m_bandRect;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(64, 150, 255, 30));
        painter.drawRect(band);
    }
}

ZELPhoneGroupWid::CardRows ZELPhoneGroupWid::cardRowsIn(const QRect &area) const
{
    // The cards lie in rows of one height, each row's at the same columns
    // as the first's, the last row perhaps shorter.
    CardRows found;
    for (const PhoneCard &card : m_cards) {
        const QRect &r = card.cardRect;
        if (!r.intersects(area))
            continue;
        if (found.rows.isEmpty() || found.rows.last().top != r.top())
            found.rows.append(CardRows::Row{r.top(), r.bottom(), 0});
        if (found.rows.size() == 1)
            found.columns.append(r.left());
        ++found.rows.last().cards;
        found.cardWidth = r.width();
    }
    return found;
}

void ZELPhoneGroupWid::paintCards(QPainter &painter, const QRect &area)
{
    // A row's white is painted just before its cards, not the whole
    // screen's before the first card: the lines a row covers are then still
    // in the processor's cache when its pictures, frames and sides are drawn
    // over and beside them. For a screen of small cards, whose white lies in
    // narrow columns touching every line, that halves what the white costs.
    // Each white line is painted before every card that reaches it (a card
    // paints a shadow's width beyond itself), as when all came first.
    const CardRows rows = cardRowsIn(area);
    int filled = area.top() - 1; // the last line painted white
    const auto fillTo = [&](int bottom) {
        bottom = qMin(bottom, area.bottom());
        if (bottom <= filled)
            return;
        fillBetweenCards(painter, QRect(area.left(), filled + 1, area.width(), bottom - filled), rows);
        filled = bottom;
    };
    int rowTop = INT_MIN;
    for (const PhoneCard &card : qAsConst(m_cards)) {
        const QRect painted = paintedRect(card);
        if (!painted.intersects(area))
            continue;
        if (card.cardRect.top() != rowTop) {
            rowTop = card.cardRect.top();
            fillTo(painted.bottom());
        }
        paintCardLayered(painter, card);
    }
    fillTo(area.bottom());
}

void ZELPhoneGroupWid::fillBetweenCards(QPainter &painter, const QRect &band, const CardRows &rows)
{
    // The white is a band above and below each row and a column between the
    // cards: a few dozen rectangles for a screen of hundreds of cards.
    const QColor white(Qt::white);
    int y = band.top();
    const auto fillLines = [&](int top, int bottom) {
        top = qMax(top, band.top());
        bottom = qMin(bottom, band.bottom());
        if (top <= bottom)
            painter.fillRect(QRect(band.left(), top, band.width(), bottom + 1 - top), white);
    };
    for (const CardRows::Row &row : rows.rows) {
        if (row.bottom < band.top())
            continue;
        if (row.top > band.bottom())
            break;
        fillLines(y, row.top - 1);
        const int top = qMax(row.top, band.top());
        const int height = qMin(row.bottom, band.bottom()) + 1 - top;
        int x = band.left();
        for (int i = 0; i < rows.columns.size(); ++i) {
            if (i >= row.cards)
                break; // a shorter last row: white from its last card on
            const int left = rows.columns.at(i);
            if (left > x)
                painter.fillRect(QRect(x, top, left - x, height), white);
            x = left + rows.cardWidth;
        }
        if (x <= band.right())
            painter.fillRect(QRect(x, top, band.right() + 1 - x, height), white);
        y = row.bottom + 1;
    }
    fillLines(y, band.bottom());
}

bool ZELPhoneGroupWid::overlayShows(const CardOverlay &overlay, const PhoneCard &card) const
{
    return overlay.hasPicture == !card.image.isNull() && overlay.zoom == m_zoom
           && overlay.orientation == m_orientation && overlay.checked == card.checked
           && overlay.titleHover == card.titleHover && overlay.hover == card.hover && overlay.playing == card.playing
           && overlay.devMode == card.devMode && overlay.title == card.title
           && overlay.size == paintedRect(card).size() && overlay.layer.devicePixelRatioF() == devicePixelRatioF();
}

void ZELPhoneGroupWid::paintCardLayered(QPainter &painter, const PhoneCard &card)
{
    const QRect bounds = paintedRect(card);
    CardOverlay &overlay = m_overlays[card.cid];
    if (overlay.layer.isNull() || !overlayShows(overlay, card)) {
        const qreal ratio = devicePixelRatioF();
        overlay.layer = QImage(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        overlay.layer.setDevicePixelRatio(ratio);
        overlay.layer.fill(Qt::transparent);
        QPainter composer(&overlay.layer);
        composer.setRenderHint(QPainter::Antialiasing);
        composer.translate(-bounds.topLeft());
        paintOverlay(composer, card);
        composer.end();
        overlay.size = bounds.size();
        overlay.cellPixels = card.imageRect.size() * ratio;
        overlay.zoom = m_zoom;
        overlay.orientation = m_orientation;
        overlay.hasPicture = !card.image.isNull();
        overlay.checked = card.checked;
        overlay.titleHover = card.titleHover;
        overlay.hover = card.hover;
        overlay.playing = card.playing;
        overlay.devMode = card.devMode;
        overlay.title = card.title;
        overlay.pictureKey = 0; // made again for the cell as it is now
        cutOverlay(overlay, card);
        m_overlaysComposed.fetch_add(1);
    }
    overlay.at = bounds;

    if (card.image.isNull()) {
        painter.fillRect(card.imageRect, Qt::white);
    } else {
        if (overlay.pictureKey != card.image.cacheKey()) {
            // Come on screen since the last pass, or not a stream's picture.
            overlay.picture = readyPicture(card);
            overlay.pictureKey = card.image.cacheKey();
        }
        paintPicture(painter, card.imageRect, overlay.picture);
    }

    for (const CardOverlay::Piece &piece : qAsConst(overlay.pieces)) {
        if (piece.image.isNull())
            painter.fillRect(piece.fill.translated(bounds.topLeft()), piece.colour);
        else
            painter.drawImage(bounds.topLeft() + piece.fill.topLeft(), piece.image);
    }
}

void ZELPhoneGroupWid::cutOverlay(CardOverlay &overlay, const PhoneCard &card) const
{
    // What is drawn of the layer: drawing a card's whole layer blends its
    // clear part too, and drawing a part of an image (or through a clip)
    // takes the painter's slow path, so the parts above and below the clear
    // part are images of their own. Beside it lie only the frame's straight
    // sides, a pixel or two of one colour from top to bottom: filled, not
    // blended row by row.
    overlay.pieces.clear();
    const QImage &layer = overlay.layer;
    const QRect bounds = paintedRect(card);
    const QRect cell = card.imageRect.translated(-bounds.topLeft());
    const int over = card.playing || card.image.isNull() ? cell.height() : qMin(cell.height(), m_titleHeight + 2);
    const QRect clear(cell.left(), cell.top() + over, cell.width(), cell.height() - over);
    const auto whole = [&] { overlay.pieces = {CardOverlay::Piece{QRect(QPoint(0, 0), bounds.size()), layer, {}}}; };
    if (layer.devicePixelRatioF() != 1.0 || clear.isEmpty() || layer.size() != bounds.size()) {
        whole(); // pieces of another pixel ratio would not meet exactly
        return;
    }
    const auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb *>(layer.constScanLine(y))[x]; };
    for (int y = clear.top(); y <= clear.bottom(); ++y)
        for (int x = clear.left(); x <= clear.right(); ++x)
            if (qAlpha(pixel(x, y)) != 0) {
                whole();
                return;
            }
    const QRect top(0, 0, bounds.width(), clear.top());
    const QRect bottom(0, clear.bottom() + 1, bounds.width(), bounds.height() - clear.bottom() - 1);
    QVector<CardOverlay::Piece> sides;
    for (const QRect &side : {QRect(0, clear.top(), clear.left(), clear.height()),
                              QRect(clear.right() + 1, clear.top(), bounds.width() - clear.right() - 1,
                                    clear.height())}) {
        for (int x = side.left(); x <= side.right(); ++x) {
            const QRgb first = pixel(x, side.top());
            for (int y = side.top() + 1; y <= side.bottom(); ++y)
                if (pixel(x, y) != first) {
                    whole(); // a hover shadow's corners: one card at a time
                    return;
                }
            if (qAlpha(first) == 0)
                continue;
            if (qAlpha(first) != 255) {
                whole();
                return;
            }
            // A frame's side is two columns of one colour: one fill.
            if (!sides.isEmpty() && sides.last().fill.right() == x - 1 && sides.last().colour.rgba() == first)
                sides.last().fill.setRight(x);
            else
                sides.append({QRect(x, side.top(), 1, side.height()), QImage(), QColor::fromRgb(first)});
        }
    }
    // Above and below, only the rows and columns that show something: the
    // shadow's margin around a card that is not hovered is clear.
    overlay.pieces.clear();
    for (const QRect &part : {top, bottom}) {
        const QRect shown = shownPart(layer, part);
        if (!shown.isEmpty())
            overlay.pieces.append(CardOverlay::Piece{shown, layer.copy(shown), {}});
    }
    overlay.pieces += sides;
}

QImage ZELPhoneGroupWid::readyPicture(const PhoneCard &card) const
{
    const qreal ratio = devicePixelRatioF();
    const QSize cell = card.imageRect.size() * ratio;
    const QImage view = opaqueViewOf(card.image);
    if (!view.isNull() && (view.size() == cell || view.size() == cell.transposed()))
        return view;
    // Not of its cell's size (a screenshot, the default picture) or seen
    // through: made at the cell's size over the card's white once, so the
    // repaints that follow (hover, scrolling, a pass with no new picture)
    // copy it.
    QImage ready(cell, QImage::Format_RGB32);
    ready.setDevicePixelRatio(ratio);
    ready.fill(Qt::white);
    QPainter painter(&ready);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPicture(painter, QRect(QPoint(0, 0), card.imageRect.size()), card.image);
    painter.end();
    return ready;
}

void ZELPhoneGroupWid::paintPicture(QPainter &painter, const QRect &cell, const QImage &picture) const
{
    // Hundreds of cards are drawn each second: no painter state is saved per
    // card.
    const QSize size = picture.size();
    const bool matches = (size.width() > size.height() && cell.width() > cell.height())
                         || (size.height() > size.width() && cell.height() > cell.width());
    if (matches) {
        if (size == cell.size() && picture.devicePixelRatioF() == 1.0)
            painter.drawImage(cell.topLeft(), picture); // as the stream sends it: a copy
        else
            painter.drawImage(cell, picture);
        return;
    }
    // Turned a quarter (counter-clockwise when taller than wide); nothing
    // turned is stored. A picture that fits the cell turned (a stream's) is
    // turned pixel for pixel, the grid's painter not smoothing, so its rows
    // are turned without a pixel blended; one of another size is scaled as it
    // is turned, smoothly by readyPicture's painter, which makes it once.
    const QTransform was = painter.transform();
    QTransform turn = was;
    turn.translate(cell.x() + cell.width() / 2.0, cell.y() + cell.height() / 2.0);
    turn.rotate(size.height() > size.width() ? -90 : 90);
    painter.setTransform(turn);
    painter.drawImage(QRectF(-cell.height() / 2.0, -cell.width() / 2.0, cell.height(), cell.width()), picture);
    painter.setTransform(was);
}

void ZELPhoneGroupWid::keepOverlaysLocked()
{
    if (m_overlays.isEmpty())
        return;
    QHash<QString, CardOverlay> kept;
    for (const PhoneCard &card : qAsConst(m_cards)) {
        const auto it = m_overlays.constFind(card.cid);
        if (it != m_overlays.constEnd() && it->at == paintedRect(card))
            kept.insert(card.cid, it.value());
    }
    m_overlays.swap(kept);
}

int ZELPhoneGroupWid::keptOverlayCount() const
{
    QMutexLocker lock(&m_cardMutex);
    return m_overlays.size();
}

void ZELPhoneGroupWid::paintOverlay(QPainter &painter, const PhoneCard &card) const
{
    painter.setFont(pixelFont(font(), m_titleFontPx));
    // The strip stays white: the layer covers it whole, so nothing needs to
    // lie beneath it.
    painter.fillRect(card.stripRect, Qt::white);

    painter.setBrush(Qt::NoBrush);
    if (card.hover) {
        static const int kShadow[][2] = {{kShadowWidth - 1, 5}, {3, 10}, {2, 15}, {1, 20}, {0, 50}};
        for (const auto &ring : kShadow) {
            painter.setPen(QColor(0, 0, 0, ring[1]));
            const int g = ring[0];
            painter.drawRoundedRect(card.cardRect.adjusted(-g, -g, g, g), 5, 5);
        }
    } else {
        painter.setPen(QPen(QColor(240, 240, 240), 2));
        painter.drawRoundedRect(card.cardRect, 5, 5);
    }

    if (!card.image.isNull()) {
        // The picture covers its cell: there the layer holds only what lies
        // over the picture.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(card.imageRect, Qt::transparent);
        painter.restore();
    }
    if (card.playing)
        paintPlaying(painter, card);
    paintTitleBar(painter, card);
    paintInfoStrip(painter, card);
}

void ZELPhoneGroupWid::paintPlaying(QPainter &painter, const PhoneCard &card) const
{
    painter.fillRect(card.imageRect, QColor(30, 30, 30, 30));
    painter.setPen(QColor(colorByIndex(0)));
    painter.drawText(card.imageRect, Qt::AlignCenter, tr("正在播流..."));
}

void ZELPhoneGroupWid::paintTitleBar(QPainter &painter, const PhoneCard &card) const
{
    painter.fillRect(card.titleRect, QColor(0, 0, 0, 30));

    const QSize box = m_checkPixmap.isNull() ? m_iconSize : m_checkPixmap.size();
    const QRect boxRect(card.titleRect.left() + m_titleMargins.left(),
                        card.titleRect.top() + (card.titleRect.height() - box.height()) / 2, box.width(),
                        box.height());
    const QPen highlight(QColor(22, 119, 255), 2);
    painter.setBrush(Qt::white);
    if (card.checked) {
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(boxRect, 5, 5);
        painter.drawPixmap(boxRect, m_checkPixmap);
        if (card.titleHover) {
            painter.setPen(highlight);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(card.titleRect, 5, 5);
        }
    } else {
        painter.setPen(card.titleHover ? highlight : QPen(Qt::NoPen));
        painter.drawRoundedRect(boxRect, 2, 2);
    }

    painter.setPen(Qt::white);
    const QRect textRect(boxRect.left() + box.width() + m_gap, card.titleRect.top(),
                         card.titleRect.width() - m_titleMargins.left() - m_titleMargins.right() - box.width() - m_gap,
                         m_titleHeight);
    drawLine(painter, textRect, card.cid);
}

void ZELPhoneGroupWid::paintInfoStrip(QPainter &painter, const PhoneCard &card) const
{
    const QRect &strip = card.stripRect;
    const int left = strip.left() + m_stripMargins.left();
    const int top = strip.top() + m_stripMargins.top();
    const int iconW = m_iconSize.width();
    const int iconH = m_iconSize.height();
    const int inner = strip.width() - m_stripMargins.left() - m_stripMargins.right();

    const QRect dot(left, top + (iconH - m_dotSize.height()) / 2, m_dotSize.width(), m_dotSize.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(devModeColour(card.devMode));
    painter.drawRoundedRect(dot, m_dotSize.width(), m_dotSize.width(), Qt::AbsoluteSize);

    QString status;
    switch (card.devMode) {
    case DevModeOn:
        status = tr("已开启开发者模式");
        break;
    case DevModeOff:
        status = tr("已关闭开发者模式");
        break;
    case DevModePartial:
        status = tr("部分应用开启开发者模式");
        break;
    default:
        break;
    }
    if (!status.isEmpty()) {
        painter.setFont(pixelFont(font(), m_statusFontPx));
        painter.setPen(QColor(184, 184, 184));
        drawLine(painter,
                 QRect(dot.left() + dot.width() + m_gap, top,
                       inner - m_dotSize.width() - 2 * m_statusGap - iconW, iconH),
                 status);
    }
    painter.drawPixmap(card.appIconRect, m_appListPixmap);

    painter.setFont(pixelFont(font(), m_titleFontPx));
    painter.setPen(QColor(31, 31, 31));
    drawLine(painter, QRect(left, card.infoIconRect.top(), inner - m_lineGap - iconW, iconH), card.title);
    painter.drawPixmap(card.infoIconRect, m_infoPixmap);
}

// --- mouse -----------------------------------------------------------------------

QRect ZELPhoneGroupWid::bandFrom(const QPoint &from, const QPoint &to) const
{
    const int tx = qMax(0, to.x());
    const int ty = qMax(0, to.y());
    return QRect(qMax(0, qMin(from.x(), tx)), qMax(0, qMin(from.y(), ty)), std::abs(from.x() - tx),
                 std::abs(from.y() - ty));
}

QStringList ZELPhoneGroupWid::cidsUnderLocked(const QRect &band) const
{
    QStringList cids;
    for (const PhoneCard &card : m_cards)
        if (card.cardRect.intersects(band))
            cids << card.cid;
    return cids;
}

void ZELPhoneGroupWid::keepBandLocked()
{
    // The band stands for the phones it was drawn over, not for its pixels:
    // once other cards lie under it (phones gone or added, a new zoom or
    // width) a tick there would reach phones the user never banded.
    if (m_bandActive && !m_bandRect.isEmpty() && cidsUnderLocked(m_bandRect) != m_bandCids)
        endBand();
}

void ZELPhoneGroupWid::endBand()
{
    m_bandActive = false;
    m_bandRect = QRect(0, 0, 0, 0);
    m_bandCids.clear();
}

void ZELPhoneGroupWid::mouseMoveEvent(QMouseEvent *event)
{
    m_cursorPoint = event->pos();
    if (m_bandActive) {
        update();
        return;
    }
    setHoverAt(event->pos());
}

void ZELPhoneGroupWid::setHoverAt(const QPoint &pos)
{
    bool overCard = false;
    QRegion changed;
    {
        QMutexLocker lock(&m_cardMutex);
        for (PhoneCard &card : m_cards) {
            const bool hover = card.cardRect.contains(pos);
            const bool titleHover = hover && card.titleRect.contains(pos);
            overCard = overCard || hover;
            if (hover != card.hover || titleHover != card.titleHover) {
                card.hover = hover;
                card.titleHover = titleHover;
                changed += paintedRect(card);
            }
        }
    }
    const Qt::CursorShape shape = overCard ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    // Only the cards whose look changed: a full repaint of a screen of small
    // cards on every mouse move would cost far more.
    if (!changed.isEmpty())
        update(changed);
}

void ZELPhoneGroupWid::clearHover()
{
    setHoverAt(QPoint(-1, -1)); // on no card
}

void ZELPhoneGroupWid::settleHover()
{
    // A menu or dialog opened from the card took the pointer: while it is
    // open the grid has no hover, and when it closed with the pointer
    // elsewhere the grid never hears a leave. Cards laid out again or made
    // anew move under a still pointer without a move either. So the hover
    // follows where the pointer really is now.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) {
        clearHover();
        return;
    }
    const QPoint global = QCursor::pos();
    QWidget *under = QApplication::widgetAt(global);
    if (under == this || isAncestorOf(under))
        setHoverAt(mapFromGlobal(global));
    else
        clearHover();
}

void ZELPhoneGroupWid::leaveEvent(QEvent *event)
{
    clearHover();
    ZELBaseWid::leaveEvent(event);
}

bool ZELPhoneGroupWid::event(QEvent *event)
{
    // Another window (a dialog, a menu) became the active one.
    if (event->type() == QEvent::WindowDeactivate)
        clearHover();
    return ZELBaseWid::event(event);
}

void ZELPhoneGroupWid::mousePressEvent(QMouseEvent *event)
{
    m_buttonDown = true;
    m_pressPoint = event->pos();
    m_cursorPoint = m_pressPoint;

    bool onCard = false;
    bool onBandCard = false;
    bool anyCard = false;
    {
        QMutexLocker lock(&m_cardMutex);
        anyCard = !m_cards.isEmpty();
        for (const PhoneCard &card : qAsConst(m_cards)) {
            if (card.cardRect.contains(m_pressPoint)) {
                onCard = true;
                onBandCard = onBandCard || card.cardRect.intersects(m_bandRect);
            }
        }
    }
    if (m_bandActive) {
        if (!onBandCard) {
            endBand();
            update();
        }
        return;
    }
    if (!onCard && anyCard)
        m_bandActive = true;
}

void ZELPhoneGroupWid::mouseReleaseEvent(QMouseEvent *event)
{
    m_buttonDown = false;
    const QPoint pos = event->pos();

    if (m_bandActive && m_bandRect.isEmpty()) {
        const QRect band = bandFrom(m_pressPoint, pos);
        QStringList under;
        {
            QMutexLocker lock(&m_cardMutex);
            under = cidsUnderLocked(band);
        }
        if (!under.isEmpty()) {
            m_bandRect = band;
            m_bandCids = under;
        } else {
            endBand();
        }
        update();
        return;
    }
    if (pos != m_pressPoint)
        return;

    int action = -1;
    QJsonObject data;
    {
        QMutexLocker lock(&m_cardMutex);
        for (PhoneCard &card : m_cards) {
            if (!card.cardRect.contains(pos))
                continue;
            data.insert(QStringLiteral("cid"), card.cid);
            data.insert(QStringLiteral("id"), ZELActionData::idValue(card.id));
            data.insert(QStringLiteral("title"), card.title);
            data.insert(QStringLiteral("user_id"), ZELActionData::idValue(card.userId));
            data.insert(QStringLiteral("playing"), card.playing);
            if (card.titleRect.contains(pos)) {
                card.checked = !card.checked;
                data.insert(QStringLiteral("checked"), card.checked);
                action = ActionSelectDevice;
            } else if (card.appIconRect.contains(pos)) {
                action = ActionAppDetail;
            } else if (card.infoIconRect.contains(pos)) {
                action = ActionDeviceInfo;
            } else {
                action = ActionPlay;
                card.playing = true;
            }
            break;
        }
        if (action == ActionSelectDevice && m_bandActive)
            data.insert(QStringLiteral("cid"), m_bandCids.join(QLatin1Char(',')));
    }
    if (action < 0) {
        if (m_bandActive) {
            endBand();
            update();
        }
        return;
    }
    endBand();
    // No card is referenced from here on: the controller rebuilds the cards
    // inside this emission.
    QPointer<ZELPhoneGroupWid> self(this);
    emit sigFunction(action, ZELActionData::compact(data));
    if (!self)
        return;
    settleHover();
    update();
}

// --- geometry and visibility ------------------------------------------------------

void ZELPhoneGroupWid::resizeEvent(QResizeEvent *event)
{
    ZELBaseWid::resizeEvent(event);
    if (width() != m_lastWidth)
        relayout(width());
}

void ZELPhoneGroupWid::showEvent(QShowEvent *event)
{
    ZELBaseWid::showEvent(event);
    m_shown.store(true);
    requestImageRefresh();
}

void ZELPhoneGroupWid::hideEvent(QHideEvent *event)
{
    ZELBaseWid::hideEvent(event);
    m_shown.store(false);
}
