#include "zelphonesyncwid.h"

#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelformparts.h"
#include "zelgroupdevicemodel.h"
#include "zelphonecontrolbase.h"
#include "zelsyncphoneitem.h"
#include "zelsyncphonewid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

ZELPhoneSyncWid::ZELPhoneSyncWid(QWidget *parent)
    : QWidget(parent)
{
    setupForm();
    initUi();
    initSize();
    initStyle();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    widget_main->setDevice(ZELGroupDeviceModel::instance()->getDeviceInfoById(model->getMainSyncDeviceId()));
    initConnect();
}

void ZELPhoneSyncWid::setupForm()
{
    using ZELForm::box;
    using ZELForm::child;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZELPhoneSyncWidClass"));
    setWindowTitle(QStringLiteral("ZELPhoneSyncWid"));
    resize(945, 608);

    auto *horizontalLayout_2 = box<QHBoxLayout>(this, "horizontalLayout_2");
    widget_left = child<QWidget>(this, "widget_left", horizontalLayout_2, 0);
    auto *verticalLayout = box<QVBoxLayout>(widget_left, "verticalLayout");
    widget_main = child<ZELSyncPhoneItem>(widget_left, "widget_main", verticalLayout);
    auto *horizontalLayout = box<QHBoxLayout>(nullptr, "horizontalLayout");
    horizontalLayout->setSpacing(6);
    verticalLayout->addLayout(horizontalLayout);
    toolButton_back = child<QToolButton>(widget_left, "toolButton_back", horizontalLayout);
    toolButton_back->setText(tr("返回"));
    toolButton_home = child<QToolButton>(widget_left, "toolButton_home", horizontalLayout);
    toolButton_home->setText(tr("主页"));
    toolButton_menu = child<QToolButton>(widget_left, "toolButton_menu", horizontalLayout);
    toolButton_menu->setText(tr("菜单"));
    toolButton_hv = child<QToolButton>(widget_left, "toolButton_hv", horizontalLayout);
    toolButton_hv->setCheckable(true);
    toolButton_hv->setText(tr("横竖屏"));
    pushButton_exit = child<QPushButton>(widget_left, "pushButton_exit", verticalLayout);
    pushButton_exit->setText(tr("退出云机同步"));
    verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayout->setStretch(3, 1);

    widget_right = child<QWidget>(this, "widget_right", horizontalLayout_2, 1);
    auto *verticalLayout_2 = box<QVBoxLayout>(widget_right, "verticalLayout_2");
    scrollArea = child<QScrollArea>(widget_right, "scrollArea", verticalLayout_2);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    widget_phone = new ZELSyncPhoneWid;
    widget_phone->setObjectName(QStringLiteral("widget_phone"));
    widget_phone->setGeometry(0, 0, 741, 608);
    scrollArea->setWidget(widget_phone);

    QMetaObject::connectSlotsByName(this);
}

void ZELPhoneSyncWid::initUi()
{
    toolButton_back->setText(tr("返回"));
    toolButton_home->setText(tr("主页"));
    toolButton_menu->setText(tr("菜单"));
    toolButton_hv->setText(tr("横竖屏"));
    for (QToolButton *button : {toolButton_back, toolButton_home, toolButton_menu, toolButton_hv})
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void ZELPhoneSyncWid::initSize()
{
    pushButton_exit->setFixedHeight(scaled(30));
    widget_left->setContentsMargins(scaled(16), scaled(16), 0, scaled(16));
}

void ZELPhoneSyncWid::initStyle()
{
    pushButton_exit->setStyleSheet(
        QStringLiteral("QPushButton#pushButton_exit{border-radius:5px;border:2px solid #FF4D4F;color:#FF4D4F;"
                       "background:white;}"
                       "QPushButton#pushButton_exit:hover{border-color:#FAA39E;color:#FAA39E;}"));
    const struct
    {
        QToolButton *button;
        const char *icon;
    } tools[] = {
        {toolButton_back, "return"},
        {toolButton_home, "home"},
        {toolButton_menu, "menu"},
        {toolButton_hv, "direct"},
    };
    for (const auto &tool : tools) {
        tool.button->setIconSize(QSize(scaled(16), scaled(16)));
        tool.button->setStyleSheet(
            QStringLiteral("QToolButton#%1{font-size:%2px;background:transparent;color:#353535;border:none;"
                           "qproperty-icon:url(source/skin/player/%3.png);}")
                .arg(tool.button->objectName())
                .arg(scaled(14))
                .arg(QLatin1String(tool.icon)));
    }
}

void ZELPhoneSyncWid::initConnect()
{
    connect(widget_phone, &ZELSyncPhoneWid::sigChangeToMain, this, &ZELPhoneSyncWid::sltChangeToMain);
}

void ZELPhoneSyncWid::on_pushButton_exit_clicked()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QString main = widget_main->getCid();
    model->stopSync();
    // Sync leaves every stream it ran in portrait: the main phone's too, which
    // a change of main in landscape turned, so the device page's next stream
    // of it does not come turned.
    model->setHortial(false, main);
    emit sigExit();
}

void ZELPhoneSyncWid::on_toolButton_back_clicked()
{
    ZELDeviceModel::instance()->back(widget_main->getCid(), true);
}

void ZELPhoneSyncWid::on_toolButton_home_clicked()
{
    ZELDeviceModel::instance()->home(widget_main->getCid(), true);
}

void ZELPhoneSyncWid::on_toolButton_menu_clicked()
{
    ZELDeviceModel::instance()->menu(widget_main->getCid(), true);
}

void ZELPhoneSyncWid::on_toolButton_hv_clicked()
{
    const bool landscape = toolButton_hv->isChecked();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    // Only the model's orientation for control objects made later: the
    // running streams keep theirs, the views turn their pictures.
    model->setHortial(landscape, QString());
    // A portrait view cannot show a landscape stream, though: the main
    // phone's, turned when it was made the main phone in landscape, turns
    // back with the page.
    if (!landscape)
        model->setHortial(false, widget_main->getCid());
    widget_phone->setHortial(landscape);
    widget_main->setHortial(landscape);
}

void ZELPhoneSyncWid::sltChangeToMain(QString cid)
{
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const LogicStruct::device_node newMain = groups->getDeviceInfoById(cid);
    const QString oldCid = widget_main->getCid();
    const LogicStruct::device_node oldMain = groups->getDeviceInfoById(oldCid);
    widget_phone->replaceDevice(cid, oldMain);
    widget_main->setDevice(newMain);
    model->changeDeviceToMain(newMain.cid, oldCid);
    model->startSync();
    // The tile listened before the phone was played. A former main phone
    // made main again before its control thread turned it into a follower
    // still runs its play stream: starting it again does nothing, and it
    // announces nothing new.
    widget_main->readCurrentState();
    // Last: starting the play stream above turned the new main phone to portrait.
    if (ZELPhoneControlBase *control = model->getControl(newMain.cid))
        control->setHortial(toolButton_hv->isChecked());
    widget_phone->refreshSoon();
}
