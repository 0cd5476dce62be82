#include "zeldeviceappdetailwid.h"

#include "appitemwid.h"
#include "zeldpitool.h"
#include "zellogicdevice.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"

#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The loading and empty texts on white: a light grey would be unreadable.
const char kEmptyTextColor[] = "#737373";
const char kDarkText[] = "#1D1D1D";

} // namespace

struct ZELDeviceAppDetailWid::Form
{
    QVBoxLayout *verticalLayout_3;
    QWidget *widget_bg;
    QVBoxLayout *verticalLayout_bg;
    QLabel *label_name;
    QVBoxLayout *verticalLayout;
    QLabel *label_id;
    QLabel *label_empty;
    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QVBoxLayout *verticalLayout_2;

    void setupUi(QWidget *w)
    {
        w->setObjectName(QStringLiteral("ZELDeviceAppDetailWidClass"));
        w->resize(485, 359);
        verticalLayout_3 = new QVBoxLayout(w);
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        widget_bg = new QWidget(w);
        widget_bg->setObjectName(QStringLiteral("widget_bg"));
        verticalLayout_3->addWidget(widget_bg);
        verticalLayout_bg = new QVBoxLayout(widget_bg);

        label_name = new QLabel(widget_bg);
        label_name->setObjectName(QStringLiteral("label_name"));
        label_name->setAlignment(Qt::AlignCenter);
        label_name->setTextFormat(Qt::PlainText);
        verticalLayout_bg->addWidget(label_name);

        verticalLayout = new QVBoxLayout;
        verticalLayout->setSpacing(6);
        label_id = new QLabel(widget_bg);
        label_id->setObjectName(QStringLiteral("label_id"));
        label_id->setTextFormat(Qt::PlainText);
        label_empty = new QLabel(widget_bg);
        label_empty->setObjectName(QStringLiteral("label_empty"));
        label_empty->setAlignment(Qt::AlignCenter);
        scrollArea = new QScrollArea(widget_bg);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setWidgetResizable(true);
        scrollAreaWidgetContents = new QWidget;
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        scrollArea->setWidget(scrollAreaWidgetContents);
        verticalLayout->addWidget(label_id);
        verticalLayout->addWidget(label_empty, 1);
        verticalLayout->addWidget(scrollArea, 1);
        verticalLayout_bg->addLayout(verticalLayout);
        QMetaObject::connectSlotsByName(w);
    }
};

ZELDeviceAppDetailWid::ZELDeviceAppDetailWid(QWidget *parent)
    : ZELBasePopContentWid(parent)
    , ui(new Form)
    , m_logic(new ZELLogicDevice)
{
    ui->setupUi(this);
    initUi();
    initSize();
    initStyle();
    initConnect();
}

ZELDeviceAppDetailWid::~ZELDeviceAppDetailWid()
{
    dropRows(false);
    m_logic->deleteLater();
}

void ZELDeviceAppDetailWid::dropRows(bool deleteNow)
{
    for (AppItemWid *row : qAsConst(m_rows))
        row->dropIcon();
    if (deleteNow)
        qDeleteAll(m_rows);
    m_rows.clear();
}

void ZELDeviceAppDetailWid::initUi()
{
    ui->label_empty->setText(tr("暂无数据"));
}

void ZELDeviceAppDetailWid::initSize()
{
    setFixedSize(scaled(560), scaled(360));
    ui->verticalLayout_bg->setContentsMargins(scaled(16), scaled(16), scaled(16), scaled(16));
    ui->verticalLayout_bg->setSpacing(scaled(6));
}

void ZELDeviceAppDetailWid::initStyle()
{
    QString sheet;
    sheet += QStringLiteral("QLabel#label_id{font-size:%1px;color:%2;}").arg(scaled(12)).arg(QLatin1String(kDarkText));
    sheet += QStringLiteral("QLabel#label_name{font-size:%1px;color:%2;font-weight:bold;}")
                 .arg(scaled(12))
                 .arg(QLatin1String(kDarkText));
    sheet += QStringLiteral("QLabel#label_empty{font-size:%1px;color:%2;}")
                 .arg(scaled(22))
                 .arg(QLatin1String(kEmptyTextColor));
    sheet += QStringLiteral("QWidget#scrollAreaWidgetContents{background-color:white;}");
    ui->widget_bg->setStyleSheet(sheet);
}

void ZELDeviceAppDetailWid::initConnect()
{
    connect(m_logic, &ZELLogicDevice::sigDeviceAppDetail, this,
            [this](bool ok, const QString &msg, const std::list<LogicStruct::app_info> &list) {
                showAppList(list);
                if (!ok)
                    ZELToastWid::showToast(this, 1, msg, 3);
            });
    connect(m_logic, &ZELLogicDevice::sigChangeRoot, this,
            [this](bool ok, const QString &msg, const QString &) { switchAnswered(ok, msg); });
}

void ZELDeviceAppDetailWid::setDeviceInfo(qint64 userId, QString cid, QString title)
{
    m_cid = std::move(cid);
    m_userId = userId;
    ui->label_name->setText(title);
    ui->label_id->setText(tr("设备ID：%1").arg(m_cid));
    ui->label_empty->setText(tr("数据加载中..."));
    ui->label_empty->show();
    ui->scrollArea->hide();
    loadAppList();
}

void ZELDeviceAppDetailWid::loadAppList()
{
    dropRows(true);
    m_pendingRow = nullptr;
    m_logic->requestDeviceDetail(m_userId, m_cid);
}

void ZELDeviceAppDetailWid::showAppList(const std::list<LogicStruct::app_info> &list)
{
    if (list.empty()) {
        ui->scrollArea->hide();
        ui->label_empty->setText(tr("暂无数据"));
        ui->label_empty->show();
        return;
    }
    ui->scrollArea->show();
    ui->label_empty->hide();
    for (const LogicStruct::app_info &app : list) {
        auto *row = new AppItemWid(this);
        m_rows.append(row);
        connect(row, &AppItemWid::sigErr, this, [this](const QString &msg) { ZELToastWid::showToast(this, 1, msg, 3); });
        connect(row, &AppItemWid::sigChangedState, this, [this, row] { sendSwitchStates(row); });
        row->setAppInfo(app);
        row->setProperty("cid", app.cid);
        row->setProperty("pkgName", app.pkgName);
        row->setSwitchEnabled(!m_switchPending);
        ui->verticalLayout_2->insertWidget(m_rows.size() - 1, row);
        row->show();
    }
}

void ZELDeviceAppDetailWid::sendSwitchStates(AppItemWid *clicked)
{
    // The switches are disabled while an answer is awaited; a click that got
    // through anyway is undone rather than sent out of turn.
    if (m_switchPending) {
        clicked->setChecked(!clicked->isChecked());
        return;
    }
    // Every request carries the whole state: the packages whose developer mode is off.
    QStringList off;
    for (const AppItemWid *row : qAsConst(m_rows))
        if (!row->isChecked())
            off << row->property("pkgName").toString();
    m_switchPending = true;
    m_pendingRow = clicked;
    setSwitchesEnabled(false);
    m_logic->requestChangeAppRootModel(off.join(QLatin1Char(',')), m_cid);
}

void ZELDeviceAppDetailWid::switchAnswered(bool ok, const QString &msg)
{
    if (!m_switchPending)
        return;
    m_switchPending = false;
    if (!ok) {
        // The phone kept its former state, so the switch shows it again.
        if (m_pendingRow)
            m_pendingRow->setChecked(!m_pendingRow->isChecked());
        ZELToastWid::showToast(this, 1, msg, 3);
    }
    m_pendingRow = nullptr;
    setSwitchesEnabled(true);
}

void ZELDeviceAppDetailWid::setSwitchesEnabled(bool enabled)
{
    for (AppItemWid *row : qAsConst(m_rows))
        row->setSwitchEnabled(enabled);
}
