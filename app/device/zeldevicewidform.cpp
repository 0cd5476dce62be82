/*
 * Builds the device page's widget tree by hand, one named child at a time, in the shape a Qt
 * Designer form produces: setupUi creates and lays out every widget, then retranslateUi fills in
 * the texts, then the left stack is set to its first page and slots are bound by object name. The
 * page is three columns side by side: a left column (search field over a stack of the group list
 * page and the search-hit page), a thin middle strip with the expand and retract buttons, and a
 * right column (batch buttons, connection summary, counters with the toggles, zoom and
 * orientation, and the scrolling card area). The object names passed in matter:
 * QMetaObject::connectSlotsByName binds the page's on_<name>_<signal> slots by them, so renaming a
 * widget here silently unbinds its handler.
 */
#include "zeldevicewidform.h"

#include "zeldevicelistwid.h"
#include "zelformparts.h"
#include "zelphonegroupwid.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using ZELForm::box;
using ZELForm::child;

// A horizontal gap of preferred width w and height 20; the Expanding policy makes it absorb all
// spare width, so widgets added after it are pushed to the row's right end (the refresh button
// after the new-group button, the retry button after the three counts).
QSpacerItem *hSpacer(int w)
{
    return new QSpacerItem(w, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A scroll area as the form has them: no frame, the widget resizable, a
// content widget with a vertical layout.
QScrollArea *scrollBox(QWidget *parent, const char *name, Qt::ScrollBarPolicy vertical, QWidget *&contents,
                       const char *contentsName, QVBoxLayout *&contentsLayout, const char *layoutName)
{
    // The vertical policy is the caller's choice: the group list and the hit list pass
    // ScrollBarAlwaysOff, the card area ScrollBarAsNeeded. The horizontal bar is always off and
    // setWidgetResizable(true) makes the contents track the viewport's width, so content must fit
    // the width rather than scroll sideways.
    QScrollArea *area = child<QScrollArea>(parent, name);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(vertical);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    // The contents widget is created without a parent because setWidget below takes it into the
    // area; the caller receives it and its layout through the reference parameters.
    contents = child<QWidget>(nullptr, contentsName);
    contentsLayout = box<QVBoxLayout>(contents, layoutName);
    area->setWidget(contents);
    return area;
}

} // namespace

void ZELDeviceWidForm::setupUi(QWidget *page)
{
    // A name the caller has already given the page is kept; only an unnamed page gets the default.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ZELDeviceWidClass"));
    // A starting size only; once the page sits in a layout, the layout decides.
    page->resize(715, 223);
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // One outer vertical layout holds a single background widget, whose horizontal layout carries
    // the three columns.
    verticalLayout = box<QVBoxLayout>(page, "verticalLayout");
    widget_bg = child<QWidget>(page, "widget_bg");
    horizontalLayout = box<QHBoxLayout>(widget_bg, "horizontalLayout");
    verticalLayout->addWidget(widget_bg);

    // --- left column -----------------------------------------------------------------
    widget_left = child<QWidget>(widget_bg, "widget_left");
    // MinimumExpanding lets the left column widen into spare room, but never past the 250-pixel
    // maximum set next.
    widget_left->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    widget_left->setMaximumWidth(250);
    verticalLayout_left = box<QVBoxLayout>(widget_left, "verticalLayout_left");

    widget_serchTop = child<QWidget>(widget_left, "widget_serchTop");
    verticalLayout_4 = box<QVBoxLayout>(widget_serchTop, "verticalLayout_4");
    widget_serch = child<QWidget>(widget_serchTop, "widget_serch");
    horizontalLayout_6 = box<QHBoxLayout>(widget_serch, "horizontalLayout_6");
    lineEdit_serch = child<QLineEdit>(widget_serch, "lineEdit_serch");
    lineEdit_serch->setFrame(false);
    // The clear button empties the field, and the page treats empty text as the end of a search:
    // it drops the pending keyword and returns to the group page.
    lineEdit_serch->setClearButtonEnabled(true);
    pushButton_serch = child<QPushButton>(widget_serch, "pushButton_serch");
    horizontalLayout_6->addWidget(lineEdit_serch);
    horizontalLayout_6->addWidget(pushButton_serch);
    verticalLayout_4->addWidget(widget_serch);
    verticalLayout_left->addWidget(widget_serchTop);

    // The stack's indices come from the order of addWidget below: page_group is 0, page_device
    // (the search hits) is 1; the setCurrentIndex(0) at the end relies on that order.
    stackedWidget_left = child<QStackedWidget>(widget_left, "stackedWidget_left");

    // Created without a parent because adding it to the stack reparents it.
    page_group = child<QWidget>(nullptr, "page_group");
    verticalLayout_5 = box<QVBoxLayout>(page_group, "verticalLayout_5");

    widget_operList = child<QWidget>(page_group, "widget_operList");
    horizontalLayout_listOper = box<QHBoxLayout>(widget_operList, "horizontalLayout_listOper");
    pushButton_newGroup = child<QPushButton>(widget_operList, "pushButton_newGroup");
    pushButton_refreshList = child<QPushButton>(widget_operList, "pushButton_refreshList");
    horizontalLayout_listOper->addWidget(pushButton_newGroup);
    horizontalLayout_listOper->addItem(hSpacer(40));
    horizontalLayout_listOper->addWidget(pushButton_refreshList);
    verticalLayout_5->addWidget(widget_operList);

    widget_checkall = child<QWidget>(page_group, "widget_checkall");
    horizontalLayout_9 = box<QHBoxLayout>(widget_checkall, "horizontalLayout_9");
    checkBox_checkall = child<QCheckBox>(widget_checkall, "checkBox_checkall");
    // Tristate so the box can show a partial selection. A user click can also land on
    // PartiallyChecked; the page's click handler turns every state but Unchecked into Checked and
    // selects all.
    checkBox_checkall->setTristate(true);
    horizontalLayout_9->addWidget(checkBox_checkall);
    horizontalLayout_9->addItem(hSpacer(140));
    verticalLayout_5->addWidget(widget_checkall);

    widget_2 = child<QWidget>(page_group, "widget_2");
    widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    verticalLayout_6 = box<QVBoxLayout>(widget_2, "verticalLayout_6");
    scrollArea = scrollBox(widget_2, "scrollArea", Qt::ScrollBarAlwaysOff, scrollAreaWidgetContents,
                           "scrollAreaWidgetContents", verticalLayout_2, "verticalLayout_2");
    // AdjustToContents lets the area's size hint follow the list inside it.
    scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    widget_list = child<ZELDeviceListWid>(scrollAreaWidgetContents, "widget_list");
    verticalLayout_2->addWidget(widget_list);
    verticalLayout_6->addWidget(scrollArea);
    // Stretch 1 gives the device list all spare height; the button row, legend and count rows keep
    // their own size.
    verticalLayout_5->addWidget(widget_2, 1);

    widget_desc = child<QWidget>(page_group, "widget_desc");
    horizontalLayout_8 = box<QHBoxLayout>(widget_desc, "horizontalLayout_8");
    horizontalLayout_8->setSpacing(6);
    horizontalLayout_8->setContentsMargins(11, 11, 11, 11);
    // Each legend entry is a dot label and a text label in a row layout created without a parent;
    // the row gets one when added to a column below, while the labels belong to widget_desc.
    auto legendRow = [this](QHBoxLayout *&row, const char *rowName, QLabel *&dot, const char *dotName,
                            QLabel *&text, const char *textName) {
        row = box<QHBoxLayout>(nullptr, rowName);
        row->setSpacing(6);
        dot = child<QLabel>(widget_desc, dotName);
        text = child<QLabel>(widget_desc, textName);
        row->addWidget(dot);
        row->addWidget(text);
    };
    // Two legend columns of two rows each: the first holds label_normal and label_bsq, the second
    // label_wh and label_sq.
    verticalLayout_8 = box<QVBoxLayout>(nullptr, "verticalLayout_8");
    verticalLayout_8->setSpacing(6);
    legendRow(horizontalLayout_2, "horizontalLayout_2", label_normalPic, "label_normalPic", label_normal,
              "label_normal");
    legendRow(horizontalLayout_4, "horizontalLayout_4", label_bsqPic, "label_bsqPic", label_bsq, "label_bsq");
    verticalLayout_8->addLayout(horizontalLayout_2);
    verticalLayout_8->addLayout(horizontalLayout_4);
    verticalLayout_9 = box<QVBoxLayout>(nullptr, "verticalLayout_9");
    verticalLayout_9->setSpacing(6);
    legendRow(horizontalLayout_3, "horizontalLayout_3", label_whPic, "label_whPic", label_wh, "label_wh");
    legendRow(horizontalLayout_5, "horizontalLayout_5", label_sqPic, "label_sqPic", label_sq, "label_sq");
    verticalLayout_9->addLayout(horizontalLayout_3);
    verticalLayout_9->addLayout(horizontalLayout_5);
    horizontalLayout_8->addLayout(verticalLayout_8);
    horizontalLayout_8->addLayout(verticalLayout_9);
    verticalLayout_5->addWidget(widget_desc);

    widget_6 = child<QWidget>(page_group, "widget_6");
    verticalLayout_7 = box<QVBoxLayout>(widget_6, "verticalLayout_7");
    verticalLayout_7->setSpacing(6);
    verticalLayout_7->setContentsMargins(11, 11, 11, 11);
    // The selection count; the page rewrites this text whenever the number of selected devices
    // changes.
    label_cal = child<QLabel>(widget_6, "label_cal");
    label_cal->setAlignment(Qt::AlignCenter);
    verticalLayout_7->addWidget(label_cal);
    verticalLayout_5->addWidget(widget_6);
    stackedWidget_left->addWidget(page_group);

    page_device = child<QWidget>(nullptr, "page_device");
    verticalLayout_page_device = box<QVBoxLayout>(page_device, "verticalLayout_page_device");
    scrollArea_3 = scrollBox(page_device, "scrollArea_3", Qt::ScrollBarAlwaysOff, scrollAreaWidgetContents_3,
                             "scrollAreaWidgetContents_3", verticalLayout_10, "verticalLayout_10");
    widget_device_serch = child<QWidget>(scrollAreaWidgetContents_3, "widget_device_serch");
    // The page inserts each search hit at index m_listSerchBox.size() of this layout, so hits stay
    // in reply order above anything else the layout holds.
    verticalLayout_11 = box<QVBoxLayout>(widget_device_serch, "verticalLayout_11");
    verticalLayout_10->addWidget(widget_device_serch);
    verticalLayout_page_device->addWidget(scrollArea_3);
    stackedWidget_left->addWidget(page_device);

    verticalLayout_left->addWidget(stackedWidget_left);
    // Stretch 0 with AlignLeft: the left column keeps its own width and sits at the left edge.
    horizontalLayout->addWidget(widget_left, 0, Qt::AlignLeft);

    // --- middle strip ----------------------------------------------------------------
    widget_mid = child<QWidget>(widget_bg, "widget_mid");
    verticalLayout_mid = box<QVBoxLayout>(widget_mid, "verticalLayout_mid");
    widget_expand = child<QWidget>(widget_mid, "widget_expand");
    horizontalLayout_7 = box<QHBoxLayout>(widget_expand, "horizontalLayout_7");
    pushButton_expand = child<QPushButton>(widget_expand, "pushButton_expand");
    pushButton_retract = child<QPushButton>(widget_expand, "pushButton_retract");
    // Both buttons share the strip; the page's handlers show one and hide the other as the left
    // column is shown or hidden.
    horizontalLayout_7->addWidget(pushButton_expand, 0, Qt::AlignTop);
    horizontalLayout_7->addWidget(pushButton_retract, 0, Qt::AlignTop);
    verticalLayout_mid->addWidget(widget_expand);
    verticalLayout_mid->addStretch();
    horizontalLayout->addWidget(widget_mid);

    // --- right column ----------------------------------------------------------------
    widget_right = child<QWidget>(widget_bg, "widget_right");
    verticalLayout_right = box<QVBoxLayout>(widget_right, "verticalLayout_right");

    widget_operBatch = child<QWidget>(widget_right, "widget_operBatch");
    widget_operBatch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    pushButton_selectPhone = child<QPushButton>(widget_operBatch, "pushButton_selectPhone");
    pushButton_syncPhone = child<QPushButton>(widget_operBatch, "pushButton_syncPhone");
    pushButton_source = child<QPushButton>(widget_operBatch, "pushButton_source");
    pushButton_batch = child<QPushButton>(widget_operBatch, "pushButton_batch");
    pushButton_restart = child<QPushButton>(widget_operBatch, "pushButton_restart");
    pushButton_recover = child<QPushButton>(widget_operBatch, "pushButton_recover");
    pushButton_move = child<QPushButton>(widget_operBatch, "pushButton_move");
    pushButton_openDev = child<QPushButton>(widget_operBatch, "pushButton_openDev");
    pushButton_closeDev = child<QPushButton>(widget_operBatch, "pushButton_closeDev");
    pushButton_devDetail = child<QPushButton>(widget_operBatch, "pushButton_devDetail");
    verticalLayout_right->addWidget(widget_operBatch);

    widget_connectInfo = child<QWidget>(widget_right, "widget_connectInfo");
    // Keeps 20 pixels of height when laid out; the page hides the whole summary unless auto
    // refresh is checked, and redraws it on show.
    widget_connectInfo->setMinimumHeight(20);
    horizontalLayout_10 = box<QHBoxLayout>(widget_connectInfo, "horizontalLayout_10");
    label_connected = child<QLabel>(widget_connectInfo, "label_connected");
    label_failed = child<QLabel>(widget_connectInfo, "label_failed");
    label_connecting = child<QLabel>(widget_connectInfo, "label_connecting");
    pushButton_retry = child<QPushButton>(widget_connectInfo, "pushButton_retry");
    horizontalLayout_10->addWidget(label_connected);
    horizontalLayout_10->addWidget(label_failed);
    horizontalLayout_10->addWidget(label_connecting);
    horizontalLayout_10->addItem(hSpacer(167));
    horizontalLayout_10->addWidget(pushButton_retry);
    verticalLayout_right->addWidget(widget_connectInfo);

    widget_operDevice = child<QWidget>(widget_right, "widget_operDevice");
    horizontalLayout_operDevice = box<QHBoxLayout>(widget_operDevice, "horizontalLayout_operDevice");
    label_calRight = child<QLabel>(widget_operDevice, "label_calRight");
    horizontalLayout_operDevice->addWidget(label_calRight);
    // Each toggle is a label and a checkable button that starts unchecked, in a row appended to
    // the counter line. The page enables them only while at least one device is selected, and
    // unchecks and disables both when the selection drops to zero.
    auto toggle = [this](QHBoxLayout *&row, const char *rowName, QLabel *&text, const char *textName,
                         QPushButton *&button, const char *buttonName) {
        row = box<QHBoxLayout>(nullptr, rowName);
        text = child<QLabel>(widget_operDevice, textName);
        button = child<QPushButton>(widget_operDevice, buttonName);
        button->setCheckable(true);
        button->setChecked(false);
        row->addWidget(text);
        row->addWidget(button);
        horizontalLayout_operDevice->addLayout(row);
    };
    // Called in this order, so left to right the line reads: counts, sync toggle, auto-refresh
    // toggle.
    toggle(horizontalLayout_sync, "horizontalLayout_sync", label_11, "label_11", pushButton_sync, "pushButton_sync");
    toggle(horizontalLayout_autoRefresh, "horizontalLayout_autoRefresh", label_12, "label_12",
           pushButton_autoRefresh, "pushButton_autoRefresh");
    // This 343-pixel expanding gap pushes the zoom and orientation controls to the right end of
    // the line.
    horizontalLayout_operDevice->addItem(hSpacer(343));
    label = child<QLabel>(widget_operDevice, "label");
    horizontalLayout_operDevice->addWidget(label);
    widget = child<QWidget>(widget_operDevice, "widget");
    horizontalLayout_12 = box<QHBoxLayout>(widget, "horizontalLayout_12");
    horizontalLayout_12->setSpacing(6);
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    comboBox_ratio = child<QComboBox>(widget, "comboBox_ratio");
    // Editable so a zoom can be typed. The page applies it only on textActivated, Return in this
    // line edit, or leaving the field, and ignores text typed on the way, since the field
    // completes partial input from its item list.
    comboBox_ratio->setEditable(true);
    comboBox_ratio->setFrame(false);
    comboBox_ratio->setStyleSheet(QStringLiteral(
        "QComboBox QAbstractItemView::item{background:white;color:#959595;height:62px;}"
        "QComboBox QAbstractItemView::item:selected,QComboBox QAbstractItemView::item:hover"
        "{background:#F5F5F5;height:50px;}"));
    label_ratio = child<QLabel>(widget, "label_ratio");
    horizontalLayout_12->addWidget(comboBox_ratio);
    horizontalLayout_12->addWidget(label_ratio);
    horizontalLayout_operDevice->addWidget(widget);
    horizontalLayout_direct = box<QHBoxLayout>(nullptr, "horizontalLayout_direct");
    label_13 = child<QLabel>(widget_operDevice, "label_13");
    widget_direct = child<QWidget>(widget_operDevice, "widget_direct");
    horizontalLayout_11 = box<QHBoxLayout>(widget_direct, "horizontalLayout_11");
    pushButton_v = child<QPushButton>(widget_direct, "pushButton_v");
    pushButton_v->setCheckable(true);
    // Portrait starts checked and landscape unchecked; applyZoomAndOrientation reads only
    // pushButton_h, so this start state means portrait.
    pushButton_v->setChecked(true);
    pushButton_h = child<QPushButton>(widget_direct, "pushButton_h");
    pushButton_h->setCheckable(true);
    horizontalLayout_11->addWidget(pushButton_v);
    horizontalLayout_11->addWidget(pushButton_h);
    horizontalLayout_direct->addWidget(label_13);
    horizontalLayout_direct->addWidget(widget_direct);
    horizontalLayout_operDevice->addLayout(horizontalLayout_direct);
    verticalLayout_right->addWidget(widget_operDevice);

    scrollArea_2 = scrollBox(widget_right, "scrollArea_2", Qt::ScrollBarAsNeeded, scrollAreaWidgetContents_2,
                             "scrollAreaWidgetContents_2", verticalLayout_3, "verticalLayout_3");
    widget_devices = child<ZELPhoneGroupWid>(scrollAreaWidgetContents_2, "widget_devices");
    verticalLayout_3->addWidget(widget_devices);
    // Stretch 1 here and on widget_right below hands the card area all spare height and the right
    // column all spare width.
    verticalLayout_right->addWidget(scrollArea_2, 1);
    horizontalLayout->addWidget(widget_right, 1);

    // Texts are set before slots are bound; the stack then opens on the group page (index 0).
    retranslateUi(page);
    stackedWidget_left->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(page);
}

void ZELDeviceWidForm::retranslateUi(QWidget *page)
{
    // The translation context is "ZELDeviceWid", so translations must be filed under that name,
    // not under this form class. The source texts below are what shows with no translation loaded.
    auto tr = [](const char *text) { return QCoreApplication::translate("ZELDeviceWid", text); };
    page->setWindowTitle(tr("ZELDeviceWid"));
    lineEdit_serch->setPlaceholderText(tr("搜索云手机"));
    pushButton_newGroup->setText(tr("新增分组"));
    pushButton_refreshList->setText(tr("刷新列表"));
    checkBox_checkall->setText(tr("全选"));
    label_normal->setText(tr("正常"));
    label_bsq->setText(tr("被授权"));
    label_wh->setText(tr("维护中"));
    label_sq->setText(tr("已授权"));
    label_cal->setText(tr("已选中 0 台设备"));
    pushButton_selectPhone->setText(tr("选择设备"));
    pushButton_syncPhone->setText(tr("云机同步"));
    pushButton_source->setText(tr("资源云盘"));
    pushButton_batch->setText(tr("批量操作"));
    pushButton_restart->setText(tr("重启"));
    pushButton_recover->setText(tr("恢复出厂"));
    pushButton_move->setText(tr("移动到"));
    pushButton_openDev->setText(tr("开启开发者模式"));
    pushButton_closeDev->setText(tr("关闭开发者模式"));
    pushButton_devDetail->setText(tr("开发者模式操作明细"));
    // These three placeholders stay only until updateConnectInfo writes the real counts, which it
    // does only while the summary is visible.
    label_connected->setText(tr("TextLabel"));
    label_failed->setText(tr("TextLabel"));
    label_connecting->setText(tr("TextLabel"));
    pushButton_retry->setText(tr("重试"));
    // A starting text; the page replaces it with its own operated/selected format on each operate
    // change.
    label_calRight->setText(tr("已选中0/0"));
    label_11->setText(tr("同步操作"));
    label_12->setText(tr("自动刷新"));
    label->setText(tr("视图"));
    label_ratio->setText(tr("%"));
    label_13->setText(tr("方向"));
}
