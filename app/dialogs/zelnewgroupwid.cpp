#include "zelnewgroupwid.h"

#include "zeldpitool.h"
#include "zelformparts.h"
#include "zellogicgroup.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kToastSeconds = 3;
// Between the control the popup was opened from and the popup; not scaled.
constexpr int kGapToAnchor = 10;
constexpr int kToastSuccess = 0;
constexpr int kToastWarning = 1;
const char kTextColor[] = "#1D1D1D";
const char kHintColor[] = "#8C8C8C";

} // namespace

ZELNewGroupWid::ZELNewGroupWid(int mode, QWidget *parent)
    : ZELBaseWid(parent)
    , m_mode(mode)
{
    setupForm();
    m_groupApi = new ZELLogicGroup;
    initUi();
    initSize();
    initStyle();
    initConnect();
    // A popup gets the keyboard but gives it to no child by itself: the name
    // is typed at once, without a click into the field first.
    lineEdit_name->setFocus();
}

ZELNewGroupWid::~ZELNewGroupWid()
{
    // A popup closed while its request runs (a click outside, Escape) leaves
    // the answer to the caller: a success has the lists loaded again, so the
    // new or renamed group shows.
    m_groupApi->releaseWhenAnswered();
}

void ZELNewGroupWid::setupForm()
{
    using namespace ZELForm;
    setObjectName(QStringLiteral("ZELNewGroupWidClass"));
    resize(289, 62);
    verticalLayout_2 = box<QVBoxLayout>(this, "verticalLayout_2");
    widget_bg = child<QWidget>(this, "widget_bg", verticalLayout_2);
    verticalLayout = box<QVBoxLayout>(widget_bg, "verticalLayout");

    lineEdit_name = child<QLineEdit>(widget_bg, "lineEdit_name", verticalLayout);
    lineEdit_name->setFrame(false);
    lineEdit_name->setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit_name->setPlaceholderText(tr("分组名称"));

    horizontalLayout = box<QHBoxLayout>(nullptr, "horizontalLayout");
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_cancel = child<QPushButton>(widget_bg, "pushButton_cancel", horizontalLayout);
    pushButton_cancel->setText(tr("取消"));
    pushButton_ok = child<QPushButton>(widget_bg, "pushButton_ok", horizontalLayout);
    pushButton_ok->setText(tr("确定"));
    verticalLayout->addLayout(horizontalLayout);
}

void ZELNewGroupWid::initUi()
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void ZELNewGroupWid::initSize()
{
    verticalLayout->setContentsMargins(scaled(16), scaled(16), scaled(16), scaled(16));
    verticalLayout->setSpacing(scaled(16));
    lineEdit_name->setFixedHeight(scaled(30));
    lineEdit_name->setTextMargins(scaled(6), 0, scaled(6), 0);
    horizontalLayout->setSpacing(scaled(6));
    pushButton_cancel->setFixedHeight(scaled(24));
    pushButton_ok->setFixedHeight(scaled(24));
}

void ZELNewGroupWid::initStyle()
{
    const QString light = colorByIndex(2);
    const QString accent = colorByIndex(0);
    setStyleSheet(
        QStringLiteral(
            "QPushButton#pushButton_cancel{padding-left:%1px;padding-right:%1px;font-size:%2px;background:#FFFFFF;"
            "border:%3px solid %4;border-radius:%5px;color:#1D1D1D;}"
            "QPushButton#pushButton_cancel:hover{font-size:%2px;background:#FFFFFF;border:%3px solid %6;"
            "border-radius:%5px;color:%6;}"
            "QPushButton#pushButton_cancel:disabled{font-size:%2px;background:%7;border:%3px solid %4;"
            "border-radius:%5px;color:%4;}"
            "QPushButton#pushButton_ok{font-size:%2px;background:%6;border:none;border-radius:%5px;color:#FFFFFF;"
            "padding-left:%1px;padding-right:%1px;}"
            "QPushButton#pushButton_ok:hover{font-size:%2px;background:%8;border:none;border-radius:%5px;"
            "color:#FFFFFF;}"
            "QLineEdit#lineEdit_name{border:%3px solid %4;font-size:%2px;border-radius:%5px;}"
            "QLineEdit#lineEdit_name:focus{border:%3px solid %6;}"
            "QWidget#widget_bg{background:#FFFFFF;border:%3px solid %4;border-radius:%5px;}")
            .arg(scaled(10))
            .arg(scaled(12))
            .arg(scaled(1))
            .arg(light)
            .arg(scaled(4))
            .arg(accent)
            .arg(colorByIndex(3))
            .arg(colorByIndex(1)));
    // A text colour in the sheet would paint the hint "分组名称" as dark as a
    // typed name, so both colours go through the palette.
    QPalette palette = lineEdit_name->palette();
    palette.setColor(QPalette::Text, QColor(QLatin1String(kTextColor)));
    palette.setColor(QPalette::PlaceholderText, QColor(QLatin1String(kHintColor)));
    lineEdit_name->setPalette(palette);
}

void ZELNewGroupWid::initConnect()
{
    connect(pushButton_ok, &QPushButton::clicked, this, &ZELNewGroupWid::onOk);
    // A one-field popup: Return is what a user presses when the name is typed.
    connect(lineEdit_name, &QLineEdit::returnPressed, this, &ZELNewGroupWid::onOk);
    connect(pushButton_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_groupApi, &ZELLogicGroup::sigNewGroup, this, &ZELNewGroupWid::onResult);
    connect(m_groupApi, &ZELLogicGroup::sigModifyGroup, this, &ZELNewGroupWid::onResult);
}

void ZELNewGroupWid::setGroup(qint64 id, QString name)
{
    setProperty("id", qlonglong(id));
    lineEdit_name->setText(name);
}

void ZELNewGroupWid::showBeside(QWidget *anchor)
{
    // Polished and laid out first: the style sheet and the layout decide
    // the size it shows at.
    ensurePolished();
    if (layout())
        layout()->activate();
    const QRect from(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QPoint at(from.right() + 1 + kGapToAnchor, from.bottom() + 1 + kGapToAnchor);
    const QScreen *screen = QGuiApplication::screenAt(from.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Off the screen it would still take the keyboard: the user would type
        // into a popup nobody sees. Where it does not fit below the control it
        // goes above it, so that it does not cover it when moved in.
        const QRect room = screen->availableGeometry();
        if (at.y() + height() > room.bottom() + 1 && from.top() - kGapToAnchor - height() >= room.top())
            at.setY(from.top() - kGapToAnchor - height());
        at.setX(qMax(room.left(), qMin(at.x(), room.right() + 1 - width())));
        at.setY(qMax(room.top(), qMin(at.y(), room.bottom() + 1 - height())));
    }
    move(at);
    show();
    activateWindow();
}

void ZELNewGroupWid::onOk()
{
    if (m_waiting)
        return;
    // Taken as typed; an empty field is no request and needs no word.
    const QString name = lineEdit_name->text();
    if (name.isEmpty())
        return;
    if (name.size() > kMaxNameLength) {
        ZELToastWid::showToast(this, kToastWarning, tr("请输入20个以内的中英文字符!"), kToastSeconds);
        return;
    }
    m_sentName = name;
    if (m_mode == 0)
        m_groupApi->requestAddGroup(name);
    else
        m_groupApi->requestModifyGroup(property("id").toLongLong(), name);
    setWaiting(true);
}

void ZELNewGroupWid::onResult(bool succ, const QString &msg)
{
    if (!m_waiting)
        return;
    if (succ) {
        ZELToastWid::showToast(this, kToastSuccess, tr("操作成功！"), kToastSeconds);
        if (m_mode != 0)
            emit sigModifyGroupNameSucc(m_sentName);
        close();
        return;
    }
    ZELToastWid::showToast(this, kToastWarning, msg, kToastSeconds);
    setWaiting(false);
}

void ZELNewGroupWid::setWaiting(bool waiting)
{
    m_waiting = waiting;
    lineEdit_name->setReadOnly(waiting);
    pushButton_ok->setEnabled(!waiting);
    pushButton_cancel->setEnabled(!waiting);
}
