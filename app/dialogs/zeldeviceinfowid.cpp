#include "zeldeviceinfowid.h"

#include "zelconfirmwid.h"
#include "zeldpitool.h"
#include "zellogicdevice.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kActionBatchTransfer = 33;
constexpr int kButtonOk = 0x400;
constexpr int kButtonCancel = 0x400000;

const char kDarkText[] = "#1D1D1D";

// Badge texts on the light grey, pale yellow and light blue backgrounds,
// dark enough to read at 12 px.
const char kBadgeGreyText[] = "#595959";
const char kBadgeYellowText[] = "#7A5C00";
const char kBadgeBlueText[] = "#2559C7";
const char kBadgeBlueBackground[] = "#E6F0FF";

QLabel *plainLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Names and accounts come from users and the server: never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

struct ZELDeviceInfoWid::Form
{
    QVBoxLayout *verticalLayout_3;
    QWidget *widget_bg;
    QVBoxLayout *verticalLayout_bg;
    QStackedWidget *stackedWidget;
    QWidget *page_info;
    QHBoxLayout *horizontalLayout_title;
    QLabel *label_title;
    QWidget *widget_state;
    QHBoxLayout *horizontalLayout_state;
    QLabel *label_state_time;
    QLabel *label_state;
    QLabel *label_state_auth_to;
    QLabel *label_state_authed;
    QPushButton *pushButton_edit;
    QWidget *page_edit;
    QHBoxLayout *horizontalLayout_4;
    QWidget *widget_edit;
    QHBoxLayout *horizontalLayout_edit;
    QLineEdit *lineEdit_name;
    QPushButton *pushButton_ok;
    QPushButton *pushButton_cancel;
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout_2;
    QLabel *label_cid;
    QPushButton *pushButton_copy;
    QLabel *label_remainTime;
    QLabel *label_authTo;
    QHBoxLayout *horizontalLayout_btn;
    QPushButton *pushButton_upload;
    QPushButton *pushButton_restart;
    QPushButton *pushButton_recover;

    void setupUi(ZELDeviceInfoWid *w)
    {
        w->setObjectName(QStringLiteral("ZELDeviceInfoWidClass"));
        w->resize(488, 111);
        verticalLayout_3 = new QVBoxLayout(w);
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        widget_bg = new QWidget(w);
        widget_bg->setObjectName(QStringLiteral("widget_bg"));
        verticalLayout_3->addWidget(widget_bg);
        verticalLayout_bg = new QVBoxLayout(widget_bg);

        stackedWidget = new QStackedWidget(widget_bg);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
        page_info = new QWidget;
        page_info->setObjectName(QStringLiteral("page_info"));
        horizontalLayout_title = new QHBoxLayout(page_info);
        horizontalLayout_title->setSpacing(0);
        horizontalLayout_title->setContentsMargins(0, 0, 0, 0);
        label_title = plainLabel("label_title", page_info);
        horizontalLayout_title->addWidget(label_title);
        widget_state = new QWidget(page_info);
        widget_state->setObjectName(QStringLiteral("widget_state"));
        horizontalLayout_state = new QHBoxLayout(widget_state);
        label_state_time = plainLabel("label_state_time", widget_state);
        label_state = plainLabel("label_state", widget_state);
        label_state_auth_to = plainLabel("label_state_auth_to", widget_state);
        label_state_authed = plainLabel("label_state_authed", widget_state);
        for (QLabel *badge : {label_state_time, label_state, label_state_auth_to, label_state_authed})
            horizontalLayout_state->addWidget(badge);
        horizontalLayout_title->addWidget(widget_state);
        pushButton_edit = button("pushButton_edit", QString(), page_info);
        horizontalLayout_title->addWidget(pushButton_edit);
        horizontalLayout_title->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        stackedWidget->addWidget(page_info);

        page_edit = new QWidget;
        page_edit->setObjectName(QStringLiteral("page_edit"));
        horizontalLayout_4 = new QHBoxLayout(page_edit);
        horizontalLayout_4->setSpacing(0);
        horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
        widget_edit = new QWidget(page_edit);
        widget_edit->setObjectName(QStringLiteral("widget_edit"));
        widget_edit->setMinimumSize(0, 0);
        horizontalLayout_edit = new QHBoxLayout(widget_edit);
        lineEdit_name = new QLineEdit(widget_edit);
        lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
        pushButton_ok = button("pushButton_ok", QString(), widget_edit);
        pushButton_cancel = button("pushButton_cancel", QString(), widget_edit);
        horizontalLayout_edit->addWidget(lineEdit_name);
        horizontalLayout_edit->addWidget(pushButton_ok);
        horizontalLayout_edit->addWidget(pushButton_cancel);
        horizontalLayout_4->addWidget(widget_edit);
        horizontalLayout_4->addItem(new QSpacerItem(256, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        stackedWidget->addWidget(page_edit);
        verticalLayout_bg->addWidget(stackedWidget);

        verticalLayout = new QVBoxLayout;
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setSpacing(6);
        label_cid = plainLabel("label_cid", widget_bg);
        pushButton_copy = button("pushButton_copy", QString(), widget_bg);
        horizontalLayout_2->addWidget(label_cid);
        horizontalLayout_2->addWidget(pushButton_copy);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_2);
        label_remainTime = plainLabel("label_remainTime", widget_bg);
        label_authTo = plainLabel("label_authTo", widget_bg);
        verticalLayout->addWidget(label_remainTime);
        verticalLayout->addWidget(label_authTo);
        verticalLayout_bg->addLayout(verticalLayout);

        horizontalLayout_btn = new QHBoxLayout;
        pushButton_upload = button("pushButton_upload", ZELDeviceInfoWid::tr("上传/安装"), widget_bg);
        pushButton_restart = button("pushButton_restart", ZELDeviceInfoWid::tr("重启"), widget_bg);
        pushButton_recover = button("pushButton_recover", ZELDeviceInfoWid::tr("恢复出厂"), widget_bg);
        horizontalLayout_btn->addWidget(pushButton_upload);
        horizontalLayout_btn->addWidget(pushButton_restart);
        horizontalLayout_btn->addWidget(pushButton_recover);
        horizontalLayout_btn->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_bg->addLayout(horizontalLayout_btn);

        label_state_auth_to->setText(ZELDeviceInfoWid::tr("已授权"));
        label_state_authed->setText(ZELDeviceInfoWid::tr("被授权"));
        label_state->setText(ZELDeviceInfoWid::tr("维护中"));
        stackedWidget->setCurrentWidget(page_info);
        QMetaObject::connectSlotsByName(w);
    }
};

ZELDeviceInfoWid::ZELDeviceInfoWid(QWidget *parent)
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

ZELDeviceInfoWid::~ZELDeviceInfoWid()
{
    // A rename still out goes on to its answer, which puts the new name into
    // the lists, though nobody here hears it any more.
    m_logic->releaseWhenAnswered();
}

void ZELDeviceInfoWid::initUi()
{
    ui->label_state_auth_to->setText(tr("已授权"));
    ui->label_state_authed->setText(tr("被授权"));
    ui->label_state->setText(tr("维护中"));
    ui->stackedWidget->setCurrentWidget(ui->page_info);
    for (QLabel *badge : {ui->label_state_time, ui->label_state, ui->label_state_auth_to, ui->label_state_authed})
        badge->hide();
}

void ZELDeviceInfoWid::initSize()
{
    ui->verticalLayout_bg->setContentsMargins(scaled(16), scaled(16), scaled(16), scaled(16));
    ui->verticalLayout_bg->setSpacing(scaled(16));
    ui->stackedWidget->setFixedHeight(scaled(32));
    ui->horizontalLayout_state->setContentsMargins(scaled(6), 0, scaled(6), 0);
    ui->horizontalLayout_state->setSpacing(scaled(6));
    for (QLabel *badge : {ui->label_state_time, ui->label_state, ui->label_state_auth_to, ui->label_state_authed})
        badge->setFixedHeight(scaled(20));
    for (QPushButton *icon : {ui->pushButton_edit, ui->pushButton_ok, ui->pushButton_cancel, ui->pushButton_copy})
        icon->setFixedSize(scaled(16), scaled(16));
    ui->horizontalLayout_edit->setContentsMargins(scaled(6), 0, scaled(6), 0);
    ui->horizontalLayout_edit->setSpacing(scaled(6));
    ui->lineEdit_name->setFixedSize(scaled(240), scaled(30));
    ui->verticalLayout->setSpacing(scaled(16));
    ui->horizontalLayout_btn->setSpacing(scaled(6));
    for (QPushButton *b : {ui->pushButton_upload, ui->pushButton_restart, ui->pushButton_recover})
        b->setFixedHeight(scaled(32));
}

void ZELDeviceInfoWid::initStyle()
{
    const QString buttons = pushButtonStyleSheet();
    for (QPushButton *b : {ui->pushButton_upload, ui->pushButton_restart, ui->pushButton_recover})
        b->setStyleSheet(buttons);

    const QString badge = QStringLiteral("color:%1;border:%2px solid %3;background-color:%4;border-radius:%5px;"
                                         "font-size:%6px;padding-left:%7px;padding-right:%7px;");
    const auto badgeRule = [&](const char *name, const QString &text, const QString &border,
                               const QString &background) {
        return QStringLiteral("QLabel#%1{").arg(QLatin1String(name)) +
               badge.arg(text).arg(scaled(1)).arg(border, background).arg(scaled(4)).arg(scaled(12)).arg(scaled(6)) +
               QLatin1Char('}');
    };
    QString sheet;
    sheet += QStringLiteral("QLabel#label_cid,QLabel#label_remainTime,QLabel#label_authTo{font-size:%1px;color:%2;}")
                 .arg(scaled(12))
                 .arg(QLatin1String(kDarkText));
    sheet += QStringLiteral("QLabel#label_title{font-size:%1px;color:%2;font-weight:bold;}")
                 .arg(scaled(12))
                 .arg(QLatin1String(kDarkText));
    sheet += QStringLiteral("QPushButton#pushButton_edit{border-image:url(source/skin/public/edit.png);}"
                            "QPushButton#pushButton_copy{border-image:url(source/skin/public/copy.png);}"
                            "QPushButton#pushButton_ok{border-image:url(source/skin/public/ok.png);}"
                            "QPushButton#pushButton_cancel{border-image:url(source/skin/public/cancel.png);}");
    sheet += QStringLiteral("QWidget#widget_edit{border-radius:%1px;background-color:white;border:%2px solid %3;}")
                 .arg(scaled(4))
                 .arg(scaled(1))
                 .arg(colorByIndex(2));
    sheet += QStringLiteral("QLineEdit#lineEdit_name{border:none;background-color:white;font-size:%1px;color:%2;}")
                 .arg(scaled(12))
                 .arg(QLatin1String(kDarkText));
    sheet += badgeRule("label_state_time", QLatin1String(kBadgeGreyText), colorByIndex(2), colorByIndex(3));
    sheet += badgeRule("label_state_auth_to", QLatin1String(kBadgeGreyText), colorByIndex(2), colorByIndex(3));
    sheet += badgeRule("label_state_authed", QLatin1String(kBadgeBlueText), colorByIndex(0),
                       QLatin1String(kBadgeBlueBackground));
    sheet += badgeRule("label_state", QLatin1String(kBadgeYellowText), colorByIndex(4), colorByIndex(5));
    ui->widget_bg->setStyleSheet(sheet);
}

void ZELDeviceInfoWid::initConnect()
{
    connect(m_logic, &ZELLogicDevice::sigRename, this,
            [this](bool, const QString &msg) { sltEditNameCallBack(msg); });
    connect(m_logic, &ZELLogicDevice::sigReboot, this, &ZELDeviceInfoWid::showResult);
    connect(m_logic, &ZELLogicDevice::sigReset, this, &ZELDeviceInfoWid::showResult);
    // Enter sends the name as OK does, and not while a rename is out.
    connect(ui->lineEdit_name, &QLineEdit::returnPressed, this, [this] {
        if (ui->pushButton_ok->isEnabled())
            on_pushButton_ok_clicked();
    });
    connect(ui->pushButton_upload, &QPushButton::clicked, this, [this] {
        const QJsonObject payload{{QStringLiteral("cid"), property("cid").toString()}};
        emit sigFunction(kActionBatchTransfer,
                         QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
        emit sigClose();
    });
    connect(ui->pushButton_restart, &QPushButton::clicked, this, [this] {
        confirmThen(tr("确认要重启吗？"), tr("重启后，请等待1分钟后再尝试播流。"), &ZELLogicDevice::requestRebootDevice);
    });
    connect(ui->pushButton_recover, &QPushButton::clicked, this, [this] {
        confirmThen(tr("确认要恢复出厂吗？"), tr("恢复出厂后，请等待2分钟后再尝试播流。"),
                    &ZELLogicDevice::requestResetDevice);
    });
}

QString ZELDeviceInfoWid::remainTimeText(qint64 remainTime, bool *lessThanHour)
{
    // The server's value is a 64-bit field of which only the low half counts.
    const qint32 seconds = static_cast<qint32>(static_cast<quint32>(remainTime & 0xffffffffLL));
    const qint32 minutes = seconds / 60;
    const qint32 hours = minutes / 60;
    const qint32 days = hours / 24;
    if (lessThanHour)
        *lessThanHour = days < 1 && hours % 24 < 1;
    return tr("剩余时间：%1天%2小时%3分钟").arg(days).arg(hours % 24).arg(minutes % 60);
}

void ZELDeviceInfoWid::setDeviceInfo(const LogicStruct::device_node &node)
{
    ui->label_title->setText(node.title);
    ui->label_cid->setText(tr("设备ID：%1").arg(node.cid));

    bool lessThanHour = false;
    ui->label_remainTime->setText(remainTimeText(node.remain_time, &lessThanHour));
    bool canEdit = !lessThanHour;

    switch (node.deviceStatus) {
    case 1:
        ui->label_state_auth_to->show();
        ui->label_authTo->setText(node.grantAccount.isEmpty() ? tr("授权给用户：授权码未使用")
                                                              : tr("授权给用户：%1").arg(node.grantAccount));
        for (QPushButton *b : {ui->pushButton_edit, ui->pushButton_recover, ui->pushButton_restart,
                               ui->pushButton_upload})
            b->setEnabled(false);
        canEdit = false;
        break;
    case 2:
        ui->label_state_authed->show();
        ui->label_authTo->hide();
        canEdit = false;
        break;
    default:
        ui->label_authTo->setText(tr("授权给用户：未授权"));
        break;
    }

    if (node.dmsstatus == 1)
        ui->label_state->show();
    if (!canEdit) {
        ui->pushButton_edit->hide();
        ui->pushButton_recover->setEnabled(false);
    }
    setProperty("cid", node.cid);
    setProperty("id", node.id);
}

void ZELDeviceInfoWid::on_pushButton_edit_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->page_edit);
    ui->lineEdit_name->setText(ui->label_title->text());
}

void ZELDeviceInfoWid::on_pushButton_cancel_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->page_info);
}

void ZELDeviceInfoWid::on_pushButton_ok_clicked()
{
    // Taken as typed: spaces are part of the name the user gives the phone.
    const QString name = ui->lineEdit_name->text();
    if (name.size() > kMaxNameLength) {
        ZELToastWid::showToast(this, 1, tr("名称不能超过20个字符！"), 3);
        return;
    }
    if (name.isEmpty()) {
        ZELToastWid::showToast(this, 1, tr("请输入名称！"), 3);
        return;
    }
    // One rename at a time: two on their way could be applied in either order,
    // and the title could not tell which name the phone kept.
    m_sentName = name;
    ui->pushButton_ok->setEnabled(false);
    m_logic->requestRenameDevice(property("id").toLongLong(), name);
}

void ZELDeviceInfoWid::sltEditNameCallBack(QString errmsg)
{
    ui->pushButton_ok->setEnabled(true);
    if (!errmsg.isEmpty()) {
        ZELToastWid::showToast(this, 1, errmsg, 3);
        return;
    }
    ui->label_title->setText(m_sentName);
    ui->stackedWidget->setCurrentWidget(ui->page_info);
    ZELToastWid::showToast(this, 0, tr("修改成功！"), 3);
}

void ZELDeviceInfoWid::on_pushButton_copy_clicked()
{
    QGuiApplication::clipboard()->setText(property("cid").toString(), QClipboard::Clipboard);
    ZELToastWid::showToast(this, 0, tr("复制成功"), 2);
}

void ZELDeviceInfoWid::showResult(bool ok, const QString &msg)
{
    if (ok)
        ZELToastWid::showToast(this, 0, tr("操作成功"), 3);
    else
        ZELToastWid::showToast(this, 1, msg, 3);
}

void ZELDeviceInfoWid::confirmThen(const QString &title, const QString &text,
                                   void (ZELLogicDevice::*request)(const QString &))
{
    ZELConfirmWid *box = ZELConfirmWid::showConfirm(title, text, kButtonOk | kButtonCancel, nullptr, QStringList());
    // With the popup as context an OK given after it closed sends nothing.
    // std::invoke rather than ->*: GCC 12's dynamic-type check misreads a
    // call through a member-function pointer inside a lambda.
    connect(box, &ZELConfirmWid::sigAccept, this,
            [this, request] { std::invoke(request, m_logic, property("cid").toString()); });
}
