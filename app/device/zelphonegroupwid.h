// The grid of phone cards on the right of the device page: one self-painted
// card per selected phone, with its live thumbnail, a tick box with the phone
// id, the developer-mode state of its apps, its name and two icons. Clicks
// become actions for the application controller (sigFunction); a rubber band
// ticks many cards at once. A worker in its own thread (UpdateImageObj) copies
// the thumbnails from the device model once a second while the grid shows.
//
// Threads: everything runs on the GUI thread except refreshImages(), which
// the worker runs. The card mutex guards the card list; it is never held while
// the device model is called or while a signal is emitted, so neither a slow
// model nor a handler that rebuilds the cards can stall or deadlock the grid.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QMutex>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class QTimer;
class UpdateImageObj;

// The developer-mode state of a phone's apps, shown in its card's strip.
enum DevModeState {
    DevModeUnknown = 0,
    DevModeOn = 1,
    DevModeOff = 2,
    DevModePartial = 3,
};

struct PhoneCard
{
    bool checked = false;    // in the operated set
    bool titleHover = false; // the pointer is over the title bar
    bool hover = false;      // the pointer is over the card
    bool playing = false;    // open in a player
    qint64 id = 0;
    qint64 userId = 0;
    int devMode = DevModeUnknown;
    QRect titleRect;
    QRect imageRect;
    QRect appIconRect;
    QRect infoIconRect;
    QRect stripRect;
    QRect cardRect;
    // As the device model gives it: a picture of the other orientation than
    // its cell is turned while painted.
    QImage image;
    QString cid;
    QString title;
};

class ZELPhoneGroupWid : public ZELBaseWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELPhoneGroupWid)

public:
    explicit ZELPhoneGroupWid(QWidget *parent = nullptr);
    ~ZELPhoneGroupWid() override;

    // Card zoom in percent (30 to 100 from the device page).
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    // 0 portrait cards, 1 landscape cards.
    void setOrientation(int orientation);
    int orientation() const { return m_orientation; }
    // Thumbnail cell of one card at the current zoom and orientation.
    QSize cardSize() const;
    // Height of the info strip below each thumbnail.
    int stripHeight() const { return m_stripHeight; }

    // A copy of the cards as they are now.
    QList<PhoneCard> cards() const;
    // Completed thumbnail refresh passes.
    int refreshPassCount() const { return m_passCount.load(); }
    // Cards whose overlay is kept: the cards on screen at most.
    int keptOverlayCount() const;
    // Overlays composed since the grid was made (a new picture composes none).
    int composedOverlayCount() const { return m_overlaysComposed.load(); }

    static DevModeState devModeOf(const LogicStruct::device_app_info &info);

    // One thumbnail refresh pass; runs in the worker's thread (a caller on
    // another thread waits for a pass under way, so no pass writes older
    // pictures over a later one's). Gives the pictures the cards showed
    // before it: the last copy of one may be an image its stream's copier
    // has given up (the stream sent several frames since the last pass),
    // whose pages go back to the system as that copy goes, so the worker
    // lets go of them once it has asked for the repaint, not while the
    // card mutex is held.
    QVector<QImage> refreshImages();

signals:
    void sigFunction(int nAction, QString strData);
    // After every layout: the thumbnails are refreshed too.
    void sigUpdateImg();

public slots:
    void rebuildCards();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void initConnect();
    // Lays the cards out for this width and asks for a thumbnail refresh.
    void relayout(int width);
    // Places the cards; gives the grid's minimum height. The card mutex is held.
    int relayoutLocked(int width);
    // Queues one refresh pass unless one is already waiting.
    void requestImageRefresh();

    // Hover marks for the pointer at pos (grid coordinates), with the cursor
    // shape and a repaint of the cards that changed.
    void setHoverAt(const QPoint &pos);
    void clearHover();
    // The hover marks for where the pointer really is now: after a popup
    // from a card took it, or when the cards moved or were made anew under
    // a pointer that stayed still, which sends no move.
    void settleHover();

    void onDeviceInfoChanged(const LogicStruct::device_node &node);
    void onPlayStateChanged(const QString &cid, bool playing);

    // The card mutex is held by the painters.
    // The rows of cards that lie within area, for the white between them.
    struct CardRows
    {
        struct Row
        {
            int top;
            int bottom;
            int cards;
        };
        QVector<Row> rows;
        QVector<int> columns; // left edges of the first row's cards
        int cardWidth = 0;
    };
    CardRows cardRowsIn(const QRect &area) const;
    // The cards within area row by row, each row's white painted just
    // before it.
    void paintCards(QPainter &painter, const QRect &area);
    // White wherever no card of rows lies within band: the cards cover
    // themselves.
    static void fillBetweenCards(QPainter &painter, const QRect &band, const CardRows &rows);
    // The card's picture drawn straight into its cell, then its overlay over
    // and around it, composed first when the card shows something else than
    // the overlay was made of.
    void paintCardLayered(QPainter &painter, const PhoneCard &card);
    // Keeps the overlays of cards still in the same place only; the card
    // mutex is held.
    void keepOverlaysLocked();
    // Everything of a card but its picture, in the order of a card's paint.
    void paintOverlay(QPainter &painter, const PhoneCard &card) const;
    // The card's picture ready to draw: opaque, of its cell's size, turned
    // or not.
    QImage readyPicture(const PhoneCard &card) const;
    void paintPicture(QPainter &painter, const QRect &cell, const QImage &picture) const;
    void paintPlaying(QPainter &painter, const PhoneCard &card) const;
    void paintTitleBar(QPainter &painter, const PhoneCard &card) const;
    void paintInfoStrip(QPainter &painter, const PhoneCard &card) const;

    QRect bandFrom(const QPoint &from, const QPoint &to) const;
    // The card mutex is held.
    QStringList cidsUnderLocked(const QRect &band) const;
    // Ends a kept band unless the phones under it are still the ones it was
    // drawn over. The card mutex is held.
    void keepBandLocked();
    void endBand();

    int m_zoom = 100;
    int m_orientation = 0;
    QList<PhoneCard> m_cards; // under m_cardMutex
    QHash<QString, int> m_cardByCid; // index into m_cards, under m_cardMutex
    mutable QMutex m_cardMutex;
    QMutex m_passMutex; // held for a whole refresh pass
    int m_lastWidth = -1;

    QPixmap m_checkPixmap;
    QPixmap m_appListPixmap;
    QPixmap m_infoPixmap;

    QSize m_iconSize;
    QSize m_dotSize;
    QMargins m_titleMargins;
    int m_gap = 0;
    int m_titleHeight = 0;
    int m_titleFontPx = 1;
    int m_stripHeight = 0;
    int m_lineGap = 0;
    int m_statusGap = 0;
    QMargins m_stripMargins;
    int m_statusFontPx = 1;
    QMargins m_outerMargins;
    int m_hSpacing = 0;
    int m_vSpacing = 0;

    // What a card shows besides its picture (frame or hover shadow, title
    // bar, tick box, phone id, "playing" tint, strip with its texts and
    // icons), composed once at the card's size with the picture's cell left
    // clear but for what lies over the picture. A refresh pass brings every
    // card on screen a new picture: the picture is drawn straight into its
    // cell and this layer over it, so shaping texts and drawing rounded
    // frames, several times the pictures' own cost at small zooms, happen
    // only when the card's state changes. Kept by phone id for the cards on
    // screen only, under the card mutex.
    struct CardOverlay
    {
        QSize size; // the card's, with its shadow
        int zoom = 0;
        int orientation = 0;
        bool hasPicture = false;
        bool checked = false;
        bool titleHover = false;
        bool hover = false;
        bool playing = false;
        int devMode = DevModeUnknown;
        QString title;
        QRect at; // where it was last drawn, in grid coordinates
        QImage layer;
        QSize cellPixels; // the picture's cell in device pixels
        // The card's picture ready to draw, opaque, of its cell's size or of
        // that size turned: a stream's picture seen without a copy as an
        // opaque image when all its pixels are (a phone's screen has no
        // transparency), drawn as a plain copy or quarter turn instead of
        // being blended pixel by pixel; else made at the cell's size over
        // white once. The worker's pass looks at the new pictures of the
        // cards on screen.
        qint64 pictureKey = 0; // cacheKey of the card's picture it shows
        QImage picture;
        // What is drawn of the layer, placed from the card's painted corner:
        // images of its parts, or rectangles of one colour.
        struct Piece
        {
            QRect fill;
            QImage image; // null: `fill` is filled with `colour`
            QColor colour;
        };
        QVector<Piece> pieces;
    };
    // Cuts a newly composed layer into the pieces that are drawn.
    void cutOverlay(CardOverlay &overlay, const PhoneCard &card) const;
    // Whether a kept overlay shows what this card shows now.
    bool overlayShows(const CardOverlay &overlay, const PhoneCard &card) const;
    QHash<QString, CardOverlay> m_overlays;
    std::atomic<int> m_overlaysComposed{0};

    QPoint m_pressPoint{-1, -1};
    QPoint m_cursorPoint;
    bool m_bandActive = false;
    bool m_buttonDown = false;
    QRect m_bandRect{0, 0, 0, 0};
    // The phones under the kept band when it was drawn, in card order.
    QStringList m_bandCids;

    QTimer *m_refreshTimer = nullptr;
    UpdateImageObj *m_worker = nullptr;
    std::atomic<bool> m_shown{false};
    std::atomic<bool> m_refreshPending{false};
    std::atomic<int> m_passCount{0};
};
