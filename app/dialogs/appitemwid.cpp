#include "appitemwid.h"

#include "downloadimageworker.h"
#include "zeldpitool.h"
#include "zelelidedtext.h"
#include "zelstylesheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

namespace {

// Icons are small: a download that takes longer has stalled, and the pool
// waits for running downloads when the application ends.
std::atomic<int> g_iconTimeoutMs{10000};

// App names on the white list: the dark text of the program.
const char kTitleColor[] = "#1D1D1D";

} // namespace

AppItemWid::AppItemWid(QWidget *parent)
    : ZELBasePopContentWid(parent)
    , m_alive(std::make_shared<std::atomic<bool>>(true))
    , m_canceller(std::make_shared<DownloadCanceller>())
{
    initUi();
    initSize();
    initStyle();
    initConnect();
}

AppItemWid::~AppItemWid()
{
    // The icon's download is given up: not started if still waiting, ended
    // at once if running.
    dropIcon();
    m_canceller->cancelAll();
}

void AppItemWid::dropIcon()
{
    m_alive->store(false);
}

QThreadPool *AppItemWid::iconPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        // A child of the application: it goes with it, after dropping the
        // downloads that have not started.
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(4);
        QThreadPool *p = pool;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, p, [p] { p->clear(); });
    }
    return pool;
}

void AppItemWid::setIconTimeout(int msecs)
{
    g_iconTimeoutMs = msecs;
}

void AppItemWid::initUi()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bg = new QWidget(this);
    m_bg->setObjectName(QStringLiteral("widget_bg_appItemWid"));
    outer->addWidget(m_bg);

    auto *inner = new QHBoxLayout(m_bg);
    inner->setContentsMargins(0, 0, 0, 0);
    m_icon = new QLabel(m_bg);
    m_icon->setObjectName(QStringLiteral("label_icon"));
    // App names can be long: shortened, they leave the switch in view.
    m_title = new ZELElidedLabel(m_bg);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_switch = new QPushButton(m_bg);
    m_switch->setObjectName(QStringLiteral("pushButton_open"));
    m_switch->setCheckable(true);
    inner->addWidget(m_icon, 0);
    inner->addWidget(m_title, 1);
    inner->addWidget(m_switch, 0);
}

void AppItemWid::initSize()
{
    setFixedHeight(scaled(50));
    m_icon->setFixedSize(scaled(30), scaled(30));
    m_switch->setFixedSize(scaled(37), scaled(24));
}

void AppItemWid::initStyle()
{
    QString sheet;
    sheet += QStringLiteral("QPushButton#pushButton_open{border-image:url(source/skin/devicelist/off.png);}"
                            "QPushButton#pushButton_open:checked{border-image:url(source/skin/devicelist/on.png);}");
    sheet += QStringLiteral("QLabel#label_title{font-size:%1px;color:%2;}")
                 .arg(scaled(12))
                 .arg(QLatin1String(kTitleColor));
    // A grey disc until the icon arrives.
    sheet += QStringLiteral("QLabel#label_icon{background-color:%1;border-radius:%2px;}")
                 .arg(colorByIndex(2))
                 .arg(m_icon->height() / 2);
    sheet += QStringLiteral("QWidget#widget_bg_appItemWid{border-bottom:1px solid %1;}").arg(colorByIndex(2));
    setStyleSheet(sheet);
}

void AppItemWid::initConnect()
{
    connect(m_switch, &QPushButton::clicked, this, &AppItemWid::sigChangedState);
}

bool AppItemWid::isChecked() const
{
    return m_switch->isChecked();
}

void AppItemWid::setChecked(bool on)
{
    m_switch->setChecked(on);
}

void AppItemWid::setSwitchEnabled(bool enabled)
{
    m_switch->setEnabled(enabled);
}

void AppItemWid::setAppInfo(const LogicStruct::app_info &app)
{
    m_title->setText(app.label);
    m_switch->setChecked(app.rootStatus == 1);

    // Only web addresses: a record must not make the program read local files
    // or speak other protocols.
    if (!DownloadImageWorker::isFetchable(app.appIcon))
        return;
    auto *worker = new DownloadImageWorker(app.cid, app.appIcon, nullptr);
    // The pool thread that runs it deletes it; it belongs to no thread's events.
    worker->moveToThread(nullptr);
    worker->setTimeout(g_iconTimeoutMs);
    const std::shared_ptr<std::atomic<bool>> alive = m_alive;
    worker->setWanted([alive] { return alive->load(); });
    worker->setCanceller(m_canceller);
    // The answer goes through the pool, which outlives every worker, and
    // finds the row if it is still there. A queued connection to the row
    // itself lost its slot object for good (Qt 5.15) whenever the row went
    // while the worker was emitting, as it does when a closing popup's rows
    // cancel their running downloads.
    const QPointer<AppItemWid> row(this);
    connect(
        worker, &DownloadImageWorker::sigFinish, iconPool(),
        [row](const QImage &image) {
            if (row)
                row->showIcon(image);
        },
        Qt::QueuedConnection);
    iconPool()->start(worker);
}

void AppItemWid::showIcon(const QImage &image)
{
    // A failed download leaves the grey disc and reports nothing.
    if (image.isNull())
        return;
    m_icon->setPixmap(QPixmap::fromImage(image.scaled(m_icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
