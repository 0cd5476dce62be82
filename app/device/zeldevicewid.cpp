// Construction, the three set-up steps, the divider between the columns and
// destruction of the device page. What the controls do lives in
// zeldevicewid_view.cpp (selection, search, summary, view controls) and
// zeldevicewid_batch.cpp (the batch tool bar).
#include "zeldevicewid.h"

#include "zeldevicelistwid.h"
#include "zeldevicewidform.h"
#include "zeldpitool.h"
#include "zelflowlayout.h"
#include "zellogicdevice.h"
#include "zellogicgroup.h"
#include "zelphonegroupwid.h"
#include "zelstylesheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString px(int n)
{
    return QString::number(scaled(n));
}

// The ten tool bar buttons in the order the flow layout shows them.
QList<QPushButton *> toolBarButtons(const ZELDeviceWidForm &ui)
{
    return {ui.pushButton_selectPhone, ui.pushButton_syncPhone, ui.pushButton_source, ui.pushButton_batch,
            ui.pushButton_restart,     ui.pushButton_recover,   ui.pushButton_move,   ui.pushButton_openDev,
            ui.pushButton_closeDev,    ui.pushButton_devDetail};
}

} // namespace

ZELDeviceWid::ZELDeviceWid(QWidget *parent)
    : ZELBaseWid(parent)
    , ui(new ZELDeviceWidForm)
{
    ui->setupUi(this);
    m_pLogicDevice = new ZELLogicDevice();
    m_pLogicGroup = new ZELLogicGroup();

    initUi();
    initStyle();
    initSize();
    initConnect();

    ui->widget_mid->installEventFilter(this);
    ui->comboBox_ratio->installEventFilter(this);
    on_pushButton_expand_clicked();
    on_pushButton_autoRefresh_clicked();
    ui->widget_connectInfo->hide();
    // The model keeps the zoom and orientation of a page built before a
    // logout; this page's own go in, so its controls and the streams agree.
    applyZoomAndOrientation();
}

ZELDeviceWid::~ZELDeviceWid()
{
    // The callers live on the API thread; deleting them there lets a slot that
    // is running finish first.
    m_pLogicDevice->deleteLater();
    m_pLogicDevice = nullptr;
    m_pLogicGroup->deleteLater();
    m_pLogicGroup = nullptr;
    m_listSerchBox.clear();
}

void ZELDeviceWid::initUi()
{
    ui->stackedWidget_left->setCurrentWidget(ui->page_group);
    // The texts are the form's own; one place sets them.
    ui->retranslateUi(this);

    ui->pushButton_expand->hide();
    ui->pushButton_retract->show();

    auto *orientation = new QButtonGroup(this);
    orientation->addButton(ui->pushButton_h);
    orientation->addButton(ui->pushButton_v);
    orientation->setExclusive(true);
    ui->pushButton_v->setChecked(true);

    ui->comboBox_ratio->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^([3-9][0-9]|100)$"), Qt::CaseSensitive), this));
    auto *ratioList = new QListView(ui->comboBox_ratio);
    ui->comboBox_ratio->setView(ratioList);
    ratioList->window()->setWindowFlags(ratioList->window()->windowFlags() | Qt::NoDropShadowWindowHint);
    ui->comboBox_ratio->addItems({QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("60"),
                                  QStringLiteral("50"), QStringLiteral("40"), QStringLiteral("30")});

    // The flow layout becomes the tool bar's layout; it wraps the buttons onto
    // further rows when the column is narrow.
    QLayout *flow = new ZELFlowLayout(ui->widget_operBatch, -1, -1, -1);
    for (QPushButton *button : toolBarButtons(*ui))
        flow->addWidget(button);

    ui->verticalLayout_11->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Flat buttons name "border:0px" in their normal state too: a push button with
// a transparent background and no border rule is painted as a black box.
void ZELDeviceWid::initStyle()
{
    ui->checkBox_checkall->setTristate(true);

    ui->widget_serch->setStyleSheet(
        QStringLiteral("QWidget#widget_serch{border-radius:%1px;border:%2px solid #E2E0E1;}"
                       "QWidget#widget_serch:hover{border-radius:%1px;border:%2px solid #1D72DC;}"
                       "QLineEdit#lineEdit_serch{font-size:%3px;}"
                       "QPushButton#pushButton_serch{background:transparent;border:0px;}")
            .arg(px(4), px(1), px(14)));
    // A colour in the sheet would paint the hint "搜索云手机" as dark as typed
    // text; through the palette the hint stays grey.
    QPalette serchPalette = ui->lineEdit_serch->palette();
    serchPalette.setColor(QPalette::Text, QColor(0x35, 0x35, 0x35));
    serchPalette.setColor(QPalette::PlaceholderText, QColor(0xBF, 0xBF, 0xBF));
    ui->lineEdit_serch->setPalette(serchPalette);
    ui->scrollAreaWidgetContents_3->setStyleSheet(
        QStringLiteral("QWidget#scrollAreaWidgetContents_3{background:white;}"));
    ui->pushButton_serch->setIcon(QIcon(QStringLiteral("source/skin/devicelist/serch.png")));

    const QString flatButtons =
        QStringLiteral("%1{font-size:%2px;background:transparent;color:#353535;border:0px;padding-left:%3px;padding-right:%3px;}"
                       "%4{font-size:%2px;background:#F1F1F1;color:#353535;border:0px;border-radius:%5px;"
                       "padding-left:%3px;padding-right:%3px;}");
    ui->widget_operList->setStyleSheet(
        flatButtons.arg(QStringLiteral("QPushButton#pushButton_newGroup,QPushButton#pushButton_refreshList"), px(14),
                        px(12),
                        QStringLiteral("QPushButton#pushButton_newGroup:hover,"
                                       "QPushButton#pushButton_refreshList:hover"),
                        px(4)));

    const QString dotRadius = QString::number(scaled(6) / 2);
    ui->widget_desc->setStyleSheet(
        QStringLiteral("QWidget#widget_desc{background:#e6e6e6;border-radius:%1px;}"
                       "QLabel#label_normal,QLabel#label_wh,QLabel#label_sq,QLabel#label_bsq"
                       "{font-size:%2px;color:#353535;}"
                       "QLabel#label_normalPic{background:#52c41a;border-radius:%3px;}"
                       "QLabel#label_whPic{background:#ea7b84;border-radius:%3px;}"
                       "QLabel#label_bsqPic{background:#1e78f2;border-radius:%3px;}"
                       "QLabel#label_sqPic{background:#d2d4d3;border-radius:%3px;}")
            .arg(px(6), px(14), dotRadius));
    ui->label_cal->setStyleSheet(QStringLiteral("QLabel{font-size:%1px;color:#9e9e9e;}").arg(px(14)));
    ui->pushButton_expand->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(source/skin/devicelist/showWid.png);background:transparent;}"));
    ui->pushButton_retract->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(source/skin/devicelist/hideWid.png);background:transparent;}"));

    ui->widget_operDevice->setStyleSheet(
        QStringLiteral("QLabel#label_11,QLabel#label_12,QLabel#label_13,QLabel#label,QLabel#label_ratio"
                       "{font-size:%1px;color:#353535;}"
                       "QLabel#label_calRight{font-size:%2px;color:#afafaf;}"
                       "QPushButton#pushButton_sync,QPushButton#pushButton_autoRefresh"
                       "{image:url(source/skin/devicelist/off.png);background:transparent;border:0px;}"
                       "QPushButton#pushButton_sync:checked,QPushButton#pushButton_autoRefresh:checked"
                       "{image:url(source/skin/devicelist/on.png);background:transparent;border:0px;}"
                       "QPushButton#pushButton_h,QPushButton#pushButton_v{background:transparent;border:0px;}"
                       "QPushButton#pushButton_h:checked,QPushButton#pushButton_v:checked"
                       "{border-radius:%3px;background:#FFFFFF;}"
                       "QWidget#widget_direct{border-radius:%3px;background:#F5F5F5;}")
            .arg(px(14), px(13), px(4)));
    ui->pushButton_h->setIconSize(QSize(scaled(15), scaled(11)));
    ui->pushButton_h->setIcon(QIcon(QStringLiteral("source/skin/devicelist/hor.png")));
    ui->pushButton_v->setIconSize(QSize(scaled(11), scaled(15)));
    ui->pushButton_v->setIcon(QIcon(QStringLiteral("source/skin/devicelist/ver.png")));
    ui->pushButton_newGroup->setIcon(QIcon(QStringLiteral("source/skin/devicelist/addgroup.png")));
    ui->pushButton_refreshList->setIcon(QIcon(QStringLiteral("source/skin/devicelist/refreshlist.png")));
    ui->scrollAreaWidgetContents->setStyleSheet(
        QStringLiteral("QWidget#scrollAreaWidgetContents{background:white;}"));

    ui->comboBox_ratio->lineEdit()->setTextMargins(scaled(10), 0, 0, 0);
    ui->comboBox_ratio->setStyleSheet(
        QStringLiteral("QComboBox{background:white;color:#959595;font-size:%1px;border-radius:5px;"
                       "border:1px solid #E4E4E4;padding:5px;}"
                       "QComboBox::drop-down{width:%2px;background:transparent;border-left:1px solid #E4E4E4;}"
                       "QComboBox::down-arrow{border-image:url(source/skin/devicelist/downArrow.png);"
                       "background:transparent;}"
                       "QComboBox QAbstractItemView{background:white;border:1px solid #E4E4E4;border-radius:5px;"
                       "padding:5px 0px 5px 0px;outline:0px;}"
                       "QComboBox QAbstractItemView::item{background:white;color:#959595;height:%3px;outline:0px;}"
                       "QComboBox QAbstractItemView::item:selected,QComboBox QAbstractItemView::item:hover"
                       "{background:#4096ff;color:white;border:none;height:%3px;outline:0px;}")
            .arg(px(14), px(24), px(20)));

    ui->widget_connectInfo->setStyleSheet(
        QStringLiteral("QWidget#widget_connectInfo{background:#FFFBE6;border:1px solid #FFE58F;border-radius:5px;}"
                       "QPushButton#pushButton_retry{background:transparent;color:%1;border:none;}"
                       "QPushButton#pushButton_retry:hover{background:transparent;color:%2;}")
            .arg(colorByIndex(0), colorByIndex(1)));

    QStringList normal;
    QStringList hovered;
    for (QPushButton *button : toolBarButtons(*ui)) {
        normal << QStringLiteral("QPushButton#") + button->objectName();
        hovered << QStringLiteral("QPushButton#") + button->objectName() + QStringLiteral(":hover");
    }
    ui->widget_operBatch->setStyleSheet(
        flatButtons.arg(normal.join(QLatin1Char(',')), px(14), px(12), hovered.join(QLatin1Char(',')), px(4))
        + QStringLiteral("QPushButton:disabled{color:#BFBFBF;}"));

    const struct
    {
        QPushButton *button;
        const char *file;
    } icons[] = {
        {ui->pushButton_selectPhone, "selectdevice.png"}, {ui->pushButton_source, "file.png"},
        {ui->pushButton_batch, "batch.png"},              {ui->pushButton_restart, "restart.png"},
        {ui->pushButton_recover, "recover.png"},          {ui->pushButton_move, "move.png"},
        {ui->pushButton_closeDev, "closeDev.png"},        {ui->pushButton_openDev, "openDev.png"},
        {ui->pushButton_devDetail, "devDetail.png"},
    };
    for (const auto &icon : icons)
        icon.button->setIcon(QIcon(QStringLiteral("source/skin/devicelist/") + QLatin1String(icon.file)));
}

void ZELDeviceWid::initSize()
{
    ui->widget_left->setFixedWidth(scaled(250));
    ui->widget_list->setFixedWidth(scaled(250) - scaled(25));
    ui->widget_serch->setFixedSize(scaled(205), scaled(30));
    ui->widget_serch->setContentsMargins(scaled(10), scaled(0), 0, scaled(0));
    ui->pushButton_serch->setFixedSize(scaled(30), scaled(30));
    ui->pushButton_serch->setIconSize(QSize(scaled(14), scaled(14)));
    for (QPushButton *button : {ui->pushButton_newGroup, ui->pushButton_refreshList}) {
        button->setFixedHeight(scaled(30));
        button->setIconSize(QSize(scaled(14), scaled(14)));
    }
    ui->widget_desc->setFixedHeight(scaled(68));
    for (QLabel *dot : {ui->label_normalPic, ui->label_whPic, ui->label_bsqPic, ui->label_sqPic})
        dot->setFixedSize(scaled(6), scaled(6));
    ui->widget_connectInfo->setFixedHeight(scaled(40));
    ui->widget_expand->setFixedHeight(scaled(30));
    ui->pushButton_expand->setFixedSize(scaled(20), scaled(20));
    ui->pushButton_retract->setFixedSize(scaled(20), scaled(20));
    ui->pushButton_sync->setFixedSize(scaled(40), scaled(24));
    ui->pushButton_autoRefresh->setFixedSize(scaled(40), scaled(24));
    ui->pushButton_h->setFixedSize(scaled(36), scaled(28));
    ui->pushButton_v->setFixedSize(scaled(36), scaled(28));
    ui->comboBox_ratio->setFixedSize(scaled(120), scaled(24));
    ui->label_ratio->setFixedHeight(scaled(24));
    for (QPushButton *button : toolBarButtons(*ui)) {
        button->setFixedHeight(scaled(30));
        if (button != ui->pushButton_syncPhone)
            button->setIconSize(QSize(scaled(14), scaled(14)));
    }

    ui->verticalLayout_left->setSpacing(scaled(20));
    ui->verticalLayout_left->setContentsMargins(scaled(25), scaled(13), 0, scaled(13));
    ui->verticalLayout_4->setSpacing(0);
    ui->verticalLayout_4->setContentsMargins(0, 0, scaled(20), 0);
    ui->verticalLayout_5->setSpacing(scaled(20));
    ui->horizontalLayout_listOper->setContentsMargins(0, 0, scaled(20), 0);
    ui->horizontalLayout_9->setContentsMargins(scaled(14), 0, 0, 0);
    ui->verticalLayout_mid->setContentsMargins(0, scaled(30) + scaled(20) + scaled(13), 0, 0);
    QLayout *flow = ui->widget_operBatch->layout();
    flow->setSpacing(scaled(16));
    flow->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(10));
    ui->horizontalLayout_10->setSpacing(scaled(10));
    ui->horizontalLayout_10->setContentsMargins(scaled(10), 0, scaled(10), 0);
    ui->horizontalLayout_operDevice->setSpacing(scaled(16));
    ui->horizontalLayout_operDevice->setContentsMargins(scaled(16), scaled(16), scaled(16), scaled(16));
    ui->horizontalLayout_sync->setSpacing(scaled(5));
    ui->horizontalLayout_autoRefresh->setSpacing(scaled(5));
    ui->horizontalLayout_direct->setSpacing(scaled(10));
    ui->horizontalLayout_11->setContentsMargins(scaled(1), scaled(1), scaled(1), scaled(1));
}

bool ZELDeviceWid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->widget_mid && event->type() == QEvent::Paint && !ui->pushButton_expand->isVisible()) {
        QWidget *mid = ui->widget_mid;
        QPainter painter(mid);
        painter.setPen(QPen(QColor(QStringLiteral("#F7F7F7")), 2));
        const qreal x = mid->width() / 2.0 + 1;
        const QRect button = ui->pushButton_retract->geometry().translated(
            ui->pushButton_retract->parentWidget()->mapTo(mid, QPoint(0, 0)));
        const int top = button.top();
        const int bottom = button.top() + button.height();
        painter.drawLine(QPointF(x, 0), QPointF(x, top - 2));
        painter.drawLine(QPointF(x, bottom + 2), QPointF(x, mid->height()));
        return true;
    }
    // The combo's own list opening takes the focus too: the field is not left then.
    if (watched == ui->comboBox_ratio && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        finishZoomField();
    return ZELBaseWid::eventFilter(watched, event);
}
