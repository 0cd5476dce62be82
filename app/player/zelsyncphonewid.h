// The follower grid of the sync page: one painted tile per follower phone
// (every operated phone but the main one) with its picture, its name, a menu
// icon and, while the phone is not streaming, a veil with a connection text.
//
// A worker thread reads every follower's picture and connection state from
// the device model once a second and hands them to the GUI thread in one
// queued call; pictures are fitted to the tile's shape there once, so a paint
// only copies them. Only the tiles in the region being painted are drawn.
//
// Over each picture lies a transparent video label that sends touches on it to
// that follower alone. A click on a failed tile restarts its sync stream; the
// menu of a connected tile sends back, home and menu to that phone, or makes
// it the main phone (sigChangeToMain).
#pragma once

#include "logicstruct.h"

#include <QHash>
#include <QImage>
#include <QMargins>
#include <QMutex>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <atomic>

class QAction;
class QMenu;
class QPainter;
class ZELImageLabel;
class updateImgThread;

struct SyncTileInfo
{
    QRect menuRect;
    QRect imageRect;
    QRect nameRect;
    QRect cellRect;
    QRect stripRect;
    QImage image; // already in the tile's shape and size
    QString cid;
    QString title;
    int status = 0;
    ZELImageLabel *label = nullptr;
};

class ZELSyncPhoneWid : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELSyncPhoneWid)

public:
    enum TileStatus {
        TileNoControl = -1,
        TileConnecting = 0,
        TileConnected = 1,
        TileFailed = 2,
        TileUnavailable = 3,
    };

    // The tile menu's entries, by their property "action".
    enum MenuAction {
        MenuBack = 1,
        MenuHome = 2,
        MenuMenu = 3,
        MenuSetMain = 4,
    };

    explicit ZELSyncPhoneWid(QWidget *parent = nullptr);
    // Stops the worker and waits for a pass in progress.
    ~ZELSyncPhoneWid() override;

    void setHortial(bool landscape);
    bool isHortial() const { return bHortial; }
    // The follower `cid` became the main phone: its tile shows `device`.
    void replaceDevice(QString cid, LogicStruct::device_node device);

    // One refresh pass; runs on the worker thread.
    void refreshItems();
    static int mapConnectStatus(int status, QString errCode);

    // What the tiles hold, in order, for the page and its tests.
    const QVector<SyncTileInfo> &tiles() const { return m_tiles; }
    QMenu *tileMenu() const { return m_menu; }
    // The sleep between two passes (1000 ms), and a pass now instead of after it.
    void setRefreshIntervalMs(int msecs);
    void refreshSoon();
    // What one refresh pass works on: the followers' phone ids and the tile
    // size their pictures are fitted to, read together under one lock, so a
    // pass that starts during a turn sees the grid before it or after it.
    struct PassSnapshot
    {
        QStringList ids;
        QSize tileSize;
    };
    PassSnapshot passSnapshot() const;
    // Passes are numbered as they start; the number of the last one whose
    // results reached the tiles.
    int passesStarted() const { return m_passesStarted.load(); }
    int lastAppliedPass() const { return m_lastAppliedPass.load(); }

signals:
    void sigChangeToMain(QString cid);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct TileUpdate
    {
        QString cid;
        QImage image;
        qint64 sourceKey = 0;
        int status = TileConnecting;
    };
    // What the worker keeps between passes, so an unchanged picture is not
    // fitted again.
    struct FittedImage
    {
        qint64 sourceKey = 0;
        QSize size;
        QImage image;
    };

    void initMenu();
    void initSize();
    void initData();
    ZELImageLabel *createLabel(const QString &cid);
    void relayout();
    void drawTile(QPainter &painter, const SyncTileInfo &tile) const;
    void showMenu(const QString &cid, const QRect &menuRect);
    void onMenuTriggered(QAction *action);
    // Stores one pass's results into the tiles whose phone is still the same.
    void applyRefresh(int pass, const QVector<TileUpdate> &updates);
    // The phone ids the worker reads, after the tiles changed.
    void publishTileIds();
    // A picture in the shape and size of a tile: turned when its orientation
    // differs, scaled when its size does.
    static QImage fitToTile(const QImage &image, const QSize &tileSize);

    QVector<SyncTileInfo> m_tiles;
    QHash<QString, int> m_tileIndex; // by cid
    int nLastWidth = 0;
    bool bHortial = false;
    QSize sizeTile;
    QSize sizeCell;
    QSize sizeIcon;
    QPixmap pixMenu;
    QMargins margins;
    int nHSpacing = 20;
    int nVSpacing = 20;
    int nGap = 6;
    int nFontSize = 14;
    QMenu *m_menu = nullptr;
    updateImgThread *m_worker = nullptr;

    // Shared with the worker. What a pass works on is published under one
    // lock, so a pass that starts during a turn never reads half of it.
    mutable QMutex m_passMutex;
    QStringList m_workerIds;                  // under m_passMutex
    QSize m_workerTileSize;                   // under m_passMutex
    std::atomic<int> m_passesStarted{0};
    std::atomic<int> m_lastAppliedPass{0}; // written on the GUI thread
    QHash<QString, FittedImage> m_fitted;     // the worker's alone
};
