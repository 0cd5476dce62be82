#include "zelbatchrenamewid.h"

#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zellogicdevice.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The hints under the fields: the usual secondary grey.
const char kHintColor[] = "#8c8c8c";

QLabel *makeLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

struct ZELBatchRenameWid::Form
{
    QVBoxLayout *verticalLayout_2;
    QWidget *widget_batchRename_bg;
    QVBoxLayout *verticalLayout;
    QGridLayout *gridLayout;
    QLabel *label;
    QLineEdit *lineEdit_name;
    QLabel *label_4;
    QLabel *label_3;
    QLineEdit *lineEdit_num;
    QLabel *label_5;
    QHBoxLayout *horizontalLayout_btn;
    QPushButton *pushButton_cancel;
    QPushButton *pushButton_ok;

    void setupUi(QWidget *w)
    {
        w->setObjectName(QStringLiteral("ZELBatchRenameWidClass"));
        w->resize(380, 141);
        verticalLayout_2 = new QVBoxLayout(w);
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        widget_batchRename_bg = new QWidget(w);
        widget_batchRename_bg->setObjectName(QStringLiteral("widget_batchRename_bg"));
        verticalLayout_2->addWidget(widget_batchRename_bg);
        verticalLayout = new QVBoxLayout(widget_batchRename_bg);
        verticalLayout->setSpacing(6);

        QWidget *bg = widget_batchRename_bg;
        gridLayout = new QGridLayout;
        label = makeLabel("label", ZELBatchRenameWid::tr("设备名称："), bg);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lineEdit_name = new QLineEdit(bg);
        lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
        label_4 = makeLabel("label_4", ZELBatchRenameWid::tr("（最大支持8位中英文，自动追加顺序编号0-N）"), bg);
        label_3 = makeLabel("label_3", ZELBatchRenameWid::tr("自定义编号及位数："), bg);
        label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lineEdit_num = new QLineEdit(bg);
        lineEdit_num->setObjectName(QStringLiteral("lineEdit_num"));
        label_5 = makeLabel("label_5",
                          ZELBatchRenameWid::tr("（最大支持4位数字，如输入001，则设备顺序自动追加0001-9999）"), bg);
        label_5->setWordWrap(true);
        gridLayout->addWidget(label, 0, 0);
        gridLayout->addWidget(lineEdit_name, 0, 1);
        gridLayout->addWidget(label_4, 1, 1);
        gridLayout->addWidget(label_3, 2, 0);
        gridLayout->addWidget(lineEdit_num, 2, 1);
        gridLayout->addWidget(label_5, 3, 1);
        verticalLayout->addLayout(gridLayout);
        verticalLayout->addItem(new QSpacerItem(20, 44, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout_btn = new QHBoxLayout;
        horizontalLayout_btn->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButton_cancel = new QPushButton(ZELBatchRenameWid::tr("取消"), bg);
        pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
        pushButton_ok = new QPushButton(ZELBatchRenameWid::tr("确认"), bg);
        pushButton_ok->setObjectName(QStringLiteral("pushButton_ok"));
        horizontalLayout_btn->addWidget(pushButton_cancel);
        horizontalLayout_btn->addWidget(pushButton_ok);
        verticalLayout->addLayout(horizontalLayout_btn);
        QMetaObject::connectSlotsByName(w);
    }
};

ZELBatchRenameWid::ZELBatchRenameWid(QWidget *parent)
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

ZELBatchRenameWid::~ZELBatchRenameWid()
{
    // Closed while a rename runs (the frame's close), the answer is still
    // read: a success has the lists loaded again, so the new names show.
    m_logic->releaseWhenAnswered();
}

void ZELBatchRenameWid::initUi()
{
    ui->label->setText(tr("设备名称："));
    ui->label_4->setText(tr("（最大支持8位中英文，自动追加顺序编号0-N）"));
    ui->label_5->setText(tr("（最大支持4位数字，如输入001，则设备顺序自动追加0001-9999）"));
    ui->label_3->setText(tr("自定义编号及位数："));
    ui->lineEdit_name->setPlaceholderText(tr("请输入设备名称"));
    ui->lineEdit_num->setPlaceholderText(tr("仅支持数字，除数字外不允许输入"));
    ui->lineEdit_name->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^[a-zA-Z一-龥]{1,8}$"), Qt::CaseSensitive, QRegExp::RegExp),
                             ui->lineEdit_name));
    ui->lineEdit_num->setMaxLength(4);
    ui->lineEdit_num->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$"), Qt::CaseSensitive, QRegExp::RegExp), ui->lineEdit_num));
}

void ZELBatchRenameWid::initSize()
{
    ui->verticalLayout->setContentsMargins(scaled(40), scaled(40), scaled(40), scaled(16));
    ui->gridLayout->setHorizontalSpacing(scaled(6));
    ui->gridLayout->setVerticalSpacing(scaled(10));
    ui->lineEdit_name->setFixedSize(scaled(300), scaled(32));
    ui->lineEdit_num->setFixedSize(scaled(300), scaled(32));
    ui->horizontalLayout_btn->setSpacing(scaled(10));
    ui->pushButton_cancel->setFixedSize(scaled(64), scaled(32));
    ui->pushButton_ok->setFixedSize(scaled(64), scaled(32));
}

void ZELBatchRenameWid::initStyle()
{
    QString sheet = borderedButtonStyleSheet(QStringLiteral("QPushButton#pushButton_cancel"));
    // The button has no padding of its own; the smallest scaled one is 1 px.
    sheet += filledButtonStyleSheet(QStringLiteral("pushButton_ok"), 14, 0);
    sheet += QStringLiteral("QLabel#label_4,QLabel#label_5{color:%1;}").arg(QLatin1String(kHintColor));
    sheet += QStringLiteral("QLineEdit{border-radius:5px;border:1px solid #8c8c8c;padding-left:5px;}"
                            "QLineEdit:focus,QLineEdit:hover{border:1px solid #1677ff;}");
    setStyleSheet(sheet);
}

void ZELBatchRenameWid::initConnect()
{
    connect(m_logic, &ZELLogicDevice::sigBatchOperate, this, &ZELBatchRenameWid::showResult);
}

void ZELBatchRenameWid::on_pushButton_ok_clicked()
{
    const QString name = ui->lineEdit_name->text();
    const QString number = ui->lineEdit_num->text();
    if (name.isEmpty()) {
        ZELToastWid::showToast(this, 1, tr("设备名称不能为空"), 3);
        return;
    }
    // The operated set may have emptied since the popup opened.
    const QStringList cids = ZELDeviceModel::instance()->getOperateDeviceCids();
    if (cids.isEmpty()) {
        ZELToastWid::showToast(this, 1, tr("批量操作至少选择一个设备"), 3);
        return;
    }
    m_logic->requestBatchRename(cids, name, number);
}

void ZELBatchRenameWid::on_pushButton_cancel_clicked()
{
    emit sigClose();
}

void ZELBatchRenameWid::showResult(bool succ, const QString &err)
{
    if (succ)
        emit sigClose();
    else
        ZELToastWid::showToast(this, 2, err, 3);
}
