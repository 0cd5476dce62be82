#include "zelsyncphonewid.h"

#include "updateimgthread.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelimagelabel.h"
#include "zelstatuscode.h"
#include "zelsyncshadow.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

namespace {

const QColor kNameColour(184, 184, 184);
const QColor kVeilColour(30, 30, 30, 200);

bool isLandscape(const QSize &s)
{
    return s.width() > s.height();
}

bool isPortrait(const QSize &s)
{
    return s.width() < s.height();
}

} // namespace

ZELSyncPhoneWid::ZELSyncPhoneWid(QWidget *parent)
    : QWidget(parent)
{
    initMenu();
    initSize();
    initData();
}

ZELSyncPhoneWid::~ZELSyncPhoneWid()
{
    // The worker reads this grid: it must be gone before the grid is.
    m_worker->stop();
    m_worker->wait();
    delete m_worker;
}

void ZELSyncPhoneWid::initMenu()
{
    m_menu = new QMenu(this);
    m_menu->setWindowFlags(m_menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_menu->setAttribute(Qt::WA_TranslucentBackground);
    m_menu->setMinimumWidth(scaled(90));
    const struct
    {
        int action;
        const char *text;
    } entries[] = {
        {MenuBack, QT_TR_NOOP("返回")},
        {MenuHome, QT_TR_NOOP("主页")},
        {MenuMenu, QT_TR_NOOP("菜单")},
        {MenuSetMain, QT_TR_NOOP("设为主机")},
    };
    for (const auto &entry : entries) {
        auto *action = new QAction(tr(entry.text), m_menu);
        action->setProperty("action", entry.action);
        m_menu->addAction(action);
    }
    connect(m_menu, &QMenu::triggered, this, &ZELSyncPhoneWid::onMenuTriggered);
}

void ZELSyncPhoneWid::initSize()
{
    sizeTile = bHortial ? QSize(268, 151) : QSize(151, 268);
    sizeCell = QSize(sizeTile.width(), sizeTile.height() + 30);
    margins = QMargins(20, 20, 20, 20);
    nHSpacing = 20;
    nVSpacing = 20;
    nGap = 6;
    sizeIcon = QSize(16, 16);
    nFontSize = 14;
    pixMenu = QPixmap(QStringLiteral("source/skin/player/menu.png"))
                  .scaled(sizeIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QMutexLocker lock(&m_passMutex);
    m_workerTileSize = sizeTile;
}

void ZELSyncPhoneWid::initData()
{
    const QString mainId = ZELConfig::instance()->getSyncMainId();
    const QList<LogicStruct::device_node> operated = ZELDeviceModel::instance()->getOperateDevices();
    for (const LogicStruct::device_node &node : operated) {
        if (node.cid == mainId || m_tileIndex.contains(node.cid))
            continue;
        SyncTileInfo tile;
        tile.cid = node.cid;
        tile.title = node.title;
        tile.status = TileConnecting;
        tile.label = createLabel(node.cid);
        m_tileIndex.insert(node.cid, m_tiles.size());
        m_tiles.append(tile);
    }
    publishTileIds();
    m_worker = new updateImgThread(this);
    m_worker->start(QThread::InheritPriority);
}

ZELImageLabel *ZELSyncPhoneWid::createLabel(const QString &cid)
{
    // A label for that phone alone (not main): touches only, no focus, so keys
    // and input-method text never reach a follower. It holds no picture and
    // paints nothing: the grid's own painting shows through.
    auto *label = new ZELImageLabel(this);
    label->setCid(cid);
    label->setFillColor(Qt::transparent);
    label->setHortial(bHortial);
    return label;
}

void ZELSyncPhoneWid::publishTileIds()
{
    QStringList ids;
    ids.reserve(m_tiles.size());
    for (const SyncTileInfo &tile : qAsConst(m_tiles))
        ids << tile.cid;
    QMutexLocker lock(&m_passMutex);
    m_workerIds = ids;
}

ZELSyncPhoneWid::PassSnapshot ZELSyncPhoneWid::passSnapshot() const
{
    QMutexLocker lock(&m_passMutex);
    return {m_workerIds, m_workerTileSize};
}

void ZELSyncPhoneWid::setRefreshIntervalMs(int msecs)
{
    m_worker->setIntervalMs(msecs);
}

void ZELSyncPhoneWid::refreshSoon()
{
    m_worker->wake();
}

void ZELSyncPhoneWid::relayout()
{
    const int w = width();
    nLastWidth = w;
    int columns = (w + nHSpacing - margins.left() - margins.right()) / (sizeCell.width() + nHSpacing);
    if (columns <= 0)
        columns = 1;
    const int n = m_tiles.size();
    const int rows = n / columns + (n % columns ? 1 : 0);
    setMinimumHeight((rows - 1) * nVSpacing + rows * sizeCell.height() + margins.top() + margins.bottom());

    int x = margins.left();
    int y = margins.top();
    int column = 1;
    for (SyncTileInfo &tile : m_tiles) {
        tile.cellRect = QRect(x, y, sizeCell.width(), sizeCell.height());
        tile.imageRect = QRect(x, y, sizeTile.width(), sizeTile.height());
        tile.stripRect = QRect(x, tile.imageRect.bottom(), sizeCell.width(), sizeCell.height() - sizeTile.height());
        tile.nameRect = QRect(x, tile.stripRect.top(), sizeCell.width() - sizeIcon.width() - nGap,
                              tile.stripRect.height());
        tile.menuRect = QRect(tile.nameRect.right() + nGap,
                              tile.stripRect.top() + (tile.stripRect.height() - sizeIcon.height()) / 2,
                              sizeIcon.width(), sizeIcon.height());
        tile.label->setGeometry(tile.imageRect);
        if (column == columns) {
            column = 1;
            x = margins.left();
            y += nVSpacing + sizeCell.height();
        } else {
            x += sizeCell.width() + nHSpacing;
            ++column;
        }
    }
}

void ZELSyncPhoneWid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() != nLastWidth)
        relayout();
}

void ZELSyncPhoneWid::setHortial(bool landscape)
{
    if (landscape == bHortial)
        return;
    bHortial = landscape;
    for (SyncTileInfo &tile : m_tiles)
        tile.label->setHortial(landscape);
    initSize();
    // Each picture is turned once now, not on every paint.
    for (SyncTileInfo &tile : m_tiles)
        tile.image = fitToTile(tile.image, sizeTile);
    relayout();
    update();
}

void ZELSyncPhoneWid::replaceDevice(QString cid, LogicStruct::device_node device)
{
    const int index = m_tileIndex.value(cid, -1);
    if (index < 0)
        return;
    SyncTileInfo &tile = m_tiles[index];
    m_tileIndex.remove(cid);
    tile.cid = device.cid;
    tile.title = device.title;
    tile.image = QImage();
    tile.label->setCid(device.cid);
    m_tileIndex.insert(device.cid, index);
    publishTileIds();
    update();
}

int ZELSyncPhoneWid::mapConnectStatus(int status, QString errCode)
{
    return ZELStatusCode::classifyConnectState(status, errCode);
}

QImage ZELSyncPhoneWid::fitToTile(const QImage &image, const QSize &tileSize)
{
    if (image.isNull() || tileSize.isEmpty())
        return image;
    QImage fitted = image;
    const bool matches = (isLandscape(image.size()) && isLandscape(tileSize)) ||
                         (isPortrait(image.size()) && isPortrait(tileSize));
    if (!matches) {
        // A portrait phone shown in a landscape tile is turned by -90 degrees,
        // anything else (a square picture too) by +90.
        const qreal degrees = isPortrait(image.size()) ? -90 : 90;
        fitted = fitted.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    }
    if (fitted.size() != tileSize)
        fitted = fitted.scaled(tileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return fitted;
}

void ZELSyncPhoneWid::refreshItems()
{
    // While the last pass still waits for the GUI thread, no other is made:
    // a busy GUI thread would otherwise find a pass a second piled up for it,
    // each with a picture for every follower.
    if (m_passesStarted.load() != m_lastAppliedPass.load())
        return;
    const int pass = ++m_passesStarted;
    const PassSnapshot snapshot = passSnapshot();
    const QStringList &ids = snapshot.ids;
    const QSize &tileSize = snapshot.tileSize;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    QVector<TileUpdate> updates;
    updates.reserve(ids.size());
    for (const QString &cid : qAsConst(ids)) {
        TileUpdate update;
        update.cid = cid;
        // The model hands out its image shared; it is fitted to the tile once
        // per new picture and not copied otherwise.
        const QImage source = model->getImage(cid, false);
        FittedImage &fitted = m_fitted[cid];
        if (fitted.sourceKey != source.cacheKey() || fitted.size != tileSize || fitted.image.isNull()) {
            fitted.sourceKey = source.cacheKey();
            fitted.size = tileSize;
            fitted.image = fitToTile(source, tileSize);
        }
        update.image = fitted.image;
        update.sourceKey = fitted.sourceKey;
        QString errCode;
        const int state = model->getDeviceConnectStatus(cid, errCode);
        update.status = mapConnectStatus(state, errCode);
        updates.append(update);
    }
    // Phones no longer shown are forgotten.
    if (m_fitted.size() > ids.size()) {
        for (auto it = m_fitted.begin(); it != m_fitted.end();) {
            if (ids.contains(it.key()))
                ++it;
            else
                it = m_fitted.erase(it);
        }
    }
    QMetaObject::invokeMethod(this, [this, pass, updates] { applyRefresh(pass, updates); }, Qt::QueuedConnection);
}

void ZELSyncPhoneWid::applyRefresh(int pass, const QVector<TileUpdate> &updates)
{
    QRegion dirty;
    for (const TileUpdate &update : updates) {
        const int index = m_tileIndex.value(update.cid, -1);
        if (index < 0)
            continue;
        SyncTileInfo &tile = m_tiles[index];
        const bool sameImage = tile.image.cacheKey() == update.image.cacheKey();
        if (sameImage && tile.status == update.status)
            continue;
        tile.status = update.status;
        // The tiles changed shape while the pass ran.
        tile.image = update.image.size() == sizeTile ? update.image : fitToTile(update.image, sizeTile);
        dirty += tile.cellRect;
    }
    m_lastAppliedPass = pass;
    if (!dirty.isEmpty())
        update(dirty);
}

void ZELSyncPhoneWid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    const QRegion &region = event->region();
    for (const SyncTileInfo &tile : qAsConst(m_tiles)) {
        // The shadow reaches 3 px beyond the picture.
        if (region.intersects(tile.cellRect.adjusted(-3, -3, 3, 3)))
            drawTile(painter, tile);
    }
}

void ZELSyncPhoneWid::drawTile(QPainter &painter, const SyncTileInfo &tile) const
{
    const QRect &r = tile.imageRect;
    painter.save();
    zelsync::paintShadow(painter, r, zelsync::ShadowOutlined);

    if (!tile.image.isNull())
        painter.drawImage(r, tile.image);

    const QPen namePen(kNameColour);
    painter.setPen(namePen);
    QFont font = painter.font();
    font.setPixelSize(nFontSize);
    painter.setFont(font);
    const QString name = painter.fontMetrics().elidedText(tile.title, Qt::ElideRight, tile.nameRect.width());
    painter.drawText(tile.nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);

    painter.drawPixmap(tile.menuRect, pixMenu);

    QString text;
    QColor textColour = Qt::red;
    switch (tile.status) {
    case TileConnecting:
        text = tr("正在连接...");
        textColour = Qt::white;
        break;
    case TileFailed:
    case TileNoControl:
        text = tr("连接失败，请检查网络后，点击重试");
        break;
    case TileUnavailable:
        text = tr("云机不可用，点击重试");
        break;
    default:
        break;
    }
    if (!text.isEmpty()) {
        // The veil covers the picture only: over the strip it would all but
        // hide the light grey name.
        painter.setBrush(kVeilColour);
        painter.drawRect(r);
        QFont veilFont;
        veilFont.setPixelSize(nFontSize);
        painter.setFont(veilFont);
        painter.setPen(textColour);
        painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    painter.restore();
}

void ZELSyncPhoneWid::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->pos();
    for (SyncTileInfo &tile : m_tiles) {
        if (tile.status == TileConnected && tile.menuRect.contains(at)) {
            showMenu(tile.cid, tile.menuRect);
            return;
        }
        const bool failed = tile.status == TileFailed || tile.status == TileNoControl ||
                            tile.status == TileUnavailable;
        if (failed && tile.cellRect.contains(at)) {
            tile.status = TileConnecting;
            ZELDeviceModel::instance()->startSync(tile.cid);
            update(tile.cellRect.adjusted(-3, -3, 3, 3));
            return;
        }
    }
}

void ZELSyncPhoneWid::showMenu(const QString &cid, const QRect &menuRect)
{
    m_menu->setProperty("cid", cid);
    // Under the icon where it fits; otherwise the toolkit moves it into the
    // screen's available area, as any popup menu: a bottom-row tile of a
    // window lying low on the screen opened it past the edge, its entries
    // out of reach.
    m_menu->popup(mapToGlobal(QPoint(menuRect.right(), menuRect.bottom() + 6)));
}

void ZELSyncPhoneWid::onMenuTriggered(QAction *action)
{
    const int id = action->property("action").toInt();
    const QString cid = m_menu->property("cid").toString();
    if (cid.isEmpty())
        return;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    switch (id) {
    case MenuBack:
        model->back(cid);
        break;
    case MenuHome:
        model->home(cid);
        break;
    case MenuMenu:
        model->menu(cid);
        break;
    case MenuSetMain:
        emit sigChangeToMain(cid);
        break;
    default:
        break;
    }
}
