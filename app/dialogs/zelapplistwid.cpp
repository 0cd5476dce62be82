/*
 * A popup content that asks for an app package name for a batch start, stop or uninstall on the
 * operated phones. The form is built in code, and remembered names from the configuration fill an
 * editable combo box. accept checks the name, the caller and the operated set. Only then does it
 * remember the name, emit sigFunciton and, when a caller was given, send the request through it.
 * showAppChooser wraps a new chooser in a popup frame titled after the action.
 */
#include "zelapplistwid.h"

#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zellogicdevice.h"
#include "zeltoastwid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The remembered names are stored joined by this character.
const QChar kListSeparator = QLatin1Char('#');
// Colours of the list entries, the placeholder and the typed text; the last two go through the
// palette in initStyle, not the style sheet.
const char kItemTextColor[] = "#959595";
const char kPlaceholderColor[] = "#8C8C8C";
const char kTextColor[] = "#1D1D1D";

} // namespace

// The widgets and layouts of the form, made by setupUi in the manner of a designer form; every
// member is set there, so none may be used before it runs.
struct ZELAppListWid::Form
{
    QVBoxLayout *verticalLayout_main;
    QHBoxLayout *horizontalLayout_content;
    QLabel *label;
    QComboBox *comboBox_name;
    QHBoxLayout *horizontalLayout_btn;
    QPushButton *pushButton_cancel;
    QPushButton *pushButton_ok;

    void setupUi(QWidget *w)
    {
        w->setObjectName(QStringLiteral("ZELAppListWidClass"));
        w->resize(331, 129);
        verticalLayout_main = new QVBoxLayout(w);
        horizontalLayout_content = new QHBoxLayout;
        label = new QLabel(ZELAppListWid::tr("*包名："), w);
        label->setObjectName(QStringLiteral("label"));
        comboBox_name = new QComboBox(w);
        comboBox_name->setObjectName(QStringLiteral("comboBox_name"));
        comboBox_name->setEditable(true);
        comboBox_name->setFrame(false);
        horizontalLayout_content->addWidget(label);
        horizontalLayout_content->addWidget(comboBox_name);
        horizontalLayout_content->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_main->addLayout(horizontalLayout_content);

        horizontalLayout_btn = new QHBoxLayout;
        horizontalLayout_btn->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButton_cancel = new QPushButton(ZELAppListWid::tr("取消"), w);
        pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
        pushButton_ok = new QPushButton(ZELAppListWid::tr("确定"), w);
        pushButton_ok->setObjectName(QStringLiteral("pushButton_ok"));
        horizontalLayout_btn->addWidget(pushButton_cancel);
        horizontalLayout_btn->addWidget(pushButton_ok);
        verticalLayout_main->addLayout(horizontalLayout_btn);
        // Connects any slot of w named on_<object>_<signal> to the child with that object name;
        // the buttons here are connected in initConnect instead.
        QMetaObject::connectSlotsByName(w);
    }
};

ZELAppListWid::ZELAppListWid(int action, QWidget *parent)
    : ZELAppListWid(action, nullptr, parent)
{
}

// m_sends records whether a caller was given at all, so accept can tell a chooser that only emits
// from one whose caller has since become null.
ZELAppListWid::ZELAppListWid(int action, ZELLogicDevice *caller, QWidget *parent)
    : ZELBasePopContentWid(parent)
    , ui(new Form)
    , m_action(action)
    , m_sends(caller != nullptr)
    , m_caller(caller)
{
    // setupUi must run first: initUi and the rest use the widgets it makes.
    ui->setupUi(this);
    initUi();
    initSize();
    initStyle();
    initConnect();
}

ZELAppListWid::~ZELAppListWid() = default;

// Any action other than the three batch app actions gets an empty title.
QString ZELAppListWid::titleForAction(int action)
{
    switch (action) {
    case ActionBatchStartApp:
        return tr("选择要启动的应用");
    case ActionBatchStopApp:
        return tr("选择要停止的应用");
    case ActionBatchUninstallApp:
        return tr("选择要卸载的应用");
    default:
        return QString();
    }
}

// The chooser is made without a parent and handed to the frame; it is returned so the caller can
// connect to its signals.
ZELAppListWid *ZELAppListWid::showAppChooser(int action, ZELLogicDevice *caller, QWidget *parent)
{
    auto *frame = new ZELBasePopupWid(titleForAction(action), parent);
    auto *chooser = new ZELAppListWid(action, caller);
    frame->setContent(chooser);
    return chooser;
}

// False, with nothing sent, for a null caller or any other action; true once the matching request
// has been called.
bool ZELAppListWid::startBatchAppAction(ZELLogicDevice *caller, int action, const QString &packageName)
{
    if (!caller)
        return false;
    switch (action) {
    case ActionBatchStartApp:
        caller->requestStartOperateDeivceApp(packageName);
        return true;
    case ActionBatchStopApp:
        caller->requestStopOperateDeivceApp(packageName);
        return true;
    case ActionBatchUninstallApp:
        // Uninstalling cannot be undone: only its own code starts it.
        caller->requestUninstallOperateDeivceApp(packageName);
        return true;
    default:
        return false;
    }
}

void ZELAppListWid::initUi()
{
    ui->label->setText(tr("*包名："));
    ui->comboBox_name->lineEdit()->setPlaceholderText(tr("输入应用包名，例如：com.tencent.mm"));
    // A plain list view lets the style sheet size the entries.
    ui->comboBox_name->setView(new QListView(ui->comboBox_name));
    // The view's parent is the combo box's popup container; its flags gain NoDropShadowWindowHint
    // so the list opens without a window shadow.
    QWidget *popup = ui->comboBox_name->view()->parentWidget();
    popup->setWindowFlags(popup->windowFlags() | Qt::NoDropShadowWindowHint);
    // No completion while typing: a completed name is easy to confirm by
    // mistake, and an uninstall cannot be taken back.
    ui->comboBox_name->setCompleter(nullptr);
    ui->comboBox_name->addItems(ZELConfig::instance()->getAppList());
    // With remembered names, the first one becomes the current text, so OK takes it without
    // typing; with none, the index is -1 and the placeholder shows.
    ui->comboBox_name->setCurrentIndex(ui->comboBox_name->count() > 0 ? 0 : -1);
}

void ZELAppListWid::initSize()
{
    setFixedWidth(scaled(490));
    ui->verticalLayout_main->setContentsMargins(scaled(16), scaled(16), scaled(16), scaled(16));
    ui->verticalLayout_main->setSpacing(scaled(16));
    ui->horizontalLayout_content->setContentsMargins(0, 0, 0, 0);
    ui->horizontalLayout_content->setSpacing(scaled(6));
    ui->horizontalLayout_btn->setContentsMargins(0, 0, 0, 0);
    ui->horizontalLayout_btn->setSpacing(scaled(6));
    ui->comboBox_name->setFixedSize(scaled(400), scaled(40));
    ui->comboBox_name->lineEdit()->setTextMargins(scaled(10), scaled(5), scaled(10), scaled(5));
    ui->pushButton_cancel->setFixedSize(scaled(64), scaled(30));
    ui->pushButton_ok->setFixedSize(scaled(64), scaled(30));
}

void ZELAppListWid::initStyle()
{
    QString sheet;
    sheet += QStringLiteral("QPushButton#pushButton_ok{font-size:%1px;color:#FFFFFF;background-color:#1677FF;"
                            "border-radius:5px;}"
                            "QPushButton#pushButton_ok:hover{background-color:#4096ff;border-radius:5px;}")
                 .arg(scaled(14));
    sheet += QStringLiteral("QPushButton#pushButton_cancel{font-size:%1px;color:#1F1F1F;border-radius:5px;"
                            "border:%2px solid #D9D9D9;background-color:#FFFFFF;}"
                            "QPushButton#pushButton_cancel:hover{color:#1677FF;border-radius:5px;"
                            "border:%2px solid #1677FF;}")
                 .arg(scaled(14))
                 .arg(scaled(1));
    sheet += QStringLiteral("QLabel#label{font-size:%1px;color:#393939;}").arg(scaled(14));
    // Its text colour ("#1D1D1D") is set through the palette below.
    sheet += QStringLiteral("QComboBox#comboBox_name{background-color:white;font-size:%1px;"
                            "border-radius:5px;border:1px solid #E4E4E4;padding:5px;}")
                 .arg(scaled(14));
    sheet += QStringLiteral("QComboBox#comboBox_name::drop-down{width:%1px;background:transparent;"
                            "border-left:1px solid #E4E4E4;}")
                 .arg(scaled(24));
    sheet += QStringLiteral("QComboBox#comboBox_name::down-arrow{border-image:url(source/skin/devicelist/downArrow.png);"
                            "background:transparent;}");
    sheet += QStringLiteral("QComboBox#comboBox_name QAbstractItemView{background-color:white;border:1px solid #E4E4E4;"
                            "border-radius:5px;padding-top:5px;padding-bottom:5px;padding-left:0px;"
                            "padding-right:0px;outline:0px;}");
    sheet += QStringLiteral("QComboBox#comboBox_name QAbstractItemView::item{background-color:white;color:%1;"
                            "height:%2px;font-size:%3px;outline:none;}")
                 .arg(QLatin1String(kItemTextColor))
                 .arg(scaled(30))
                 .arg(scaled(20));
    sheet += QStringLiteral("QComboBox#comboBox_name QAbstractItemView::item:selected{background-color:#4096ff;"
                            "color:white;border:none;height:%1px;font-size:%2px;}")
                 .arg(scaled(30))
                 .arg(scaled(20));
    sheet += QStringLiteral("QComboBox#comboBox_name QAbstractItemView::item:hover{background-color:#4096ff;"
                            "color:white;border:none;height:%1px;font-size:%2px;}")
                 .arg(scaled(40))
                 .arg(scaled(20));
    setStyleSheet(sheet);
    // A text colour in the sheet would also paint the example name as if it
    // had been typed, so the colours go through the palette.
    QPalette palette = ui->comboBox_name->palette();
    palette.setColor(QPalette::Text, QColor(QLatin1String(kTextColor)));
    palette.setColor(QPalette::PlaceholderText, QColor(QLatin1String(kPlaceholderColor)));
    ui->comboBox_name->setPalette(palette);
    ui->comboBox_name->lineEdit()->setPalette(palette);
}

void ZELAppListWid::initConnect()
{
    // Cancel only closes the popup; nothing is remembered or sent.
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &ZELAppListWid::sigClose);
    connect(ui->pushButton_ok, &QPushButton::clicked, this, &ZELAppListWid::accept);
}

void ZELAppListWid::accept()
{
    // Taken as typed, or as picked from the list.
    const QString name = ui->comboBox_name->currentText();
    // The checks run in this order, and each one stops accept with a toast, leaving the popup open
    // and nothing remembered or sent.
    if (name.isEmpty()) {
        ZELToastWid::showToast(this, 2, tr("请输入包名"), 3);
        return;
    }
    // Stored names are joined by '#', so a name holding one would not read back as itself:
    // "com.a#b" would come back split into "com.a" and "b".
    if (name.contains(kListSeparator)) {
        ZELToastWid::showToast(this, 2, tr("包名不能包含“#”"), 3);
        return;
    }
    // The caller went with the page that opened the chooser: nothing can be
    // sent, and the name must not read as used.
    if (m_sends && !m_caller) {
        ZELToastWid::showToast(this, 2, tr("无法发送请求，请关闭后重试"), 3);
        return;
    }
    // The operated set may have emptied while the chooser was open.
    if (!ZELDeviceModel::instance()->hasDeviceToOperate()) {
        ZELToastWid::showToast(this, 1, tr("批量操作至少选择一个设备"), 3);
        return;
    }
    // The name is remembered only after every check has passed, and before the signal and the
    // request go out.
    ZELConfig::instance()->insertAppName(name);
    emit sigFunciton(m_action, name);
    // When no caller was given, this returns false and sends nothing; the signal just emitted is
    // then the only way the action leaves the chooser.
    startBatchAppAction(m_caller, m_action, name);
    // The popup closes only after the name has gone out; a failed check above leaves it open for
    // another try.
    emit sigClose();
}
