// The shared style sheets and the sheets of the shell's own popups: they
// parse without complaint, every image they name is shipped, and their sizes
// follow the scale factor.
#include "caboutwid.h"
#include "cgroupmenuwid.h"
#include "screens.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeldpitool.h"
#include "zelstylesheet.h"
#include "zeltipswid.h"
#include "zeltoastwid.h"
#include "zelvideoandaudiotipwid.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// What Qt says about a style sheet it cannot read in full.
bool aboutStyleSheets(const QString &message)
{
    static const QRegularExpression pattern(QStringLiteral("style ?sheet|parse|unknown property|pseudo"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(message).hasMatch();
}

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && aboutStyleSheets(message))
        g_warnings.append(message);
    g_previous(type, context, message);
}

// Collects the warnings raised while it lives.
struct WarningCollector
{
    WarningCollector()
    {
        g_warnings.clear();
        g_previous = qInstallMessageHandler(collectWarnings);
    }
    ~WarningCollector() { qInstallMessageHandler(g_previous); }
};

void setFactor(double factor)
{
    ZELDpiTool::ScaleResult result;
    result.scale = factor;
    ZELDpiTool::applyScale(result);
}

// Every style sheet in a widget tree, the widget's own first.
QStringList sheetsOf(QWidget *root)
{
    QStringList sheets{root->styleSheet()};
    for (QWidget *child : root->findChildren<QWidget *>())
        sheets.append(child->styleSheet());
    sheets.removeAll(QString());
    return sheets;
}

QStringList imagesNamedIn(const QString &sheet)
{
    QStringList paths;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(([^)]*)\\)")).globalMatch(sheet);
    while (it.hasNext())
        paths.append(it.next().captured(1));
    return paths;
}

// A scroll bar whose style option the test can read, to find its handle.
class ExposedScrollBar : public QScrollBar
{
public:
    explicit ExposedScrollBar(QWidget *parent)
        : QScrollBar(Qt::Vertical, parent)
    {
    }
    using QScrollBar::initStyleOption;
};

} // namespace

class TstStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void colourTable_data();
    void colourTable();
    void sizesFollowTheFactor();
    void scrollBarSheetIsFixedAndItsHoverRuleApplies();
    void sharedSheetsParseAndNameShippedImages();
    void shellPopupSheetsParseAndNameShippedImages();
    void skinImagesLoad();
};

void TstStyleSheet::cleanup()
{
    setFactor(1.0);
    testkit::discardPopups();
}

void TstStyleSheet::colourTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("colour");
    const char *const colours[] = {"#3A7BFD", "#4096ff", "#d9d9d9", "#F5F5F5", "#FFD700", "#F1F1D2", "#00FF00", "#98FB98"};
    for (int i = 0; i < 8; ++i)
        QTest::addRow("%d", i) << i << QString::fromLatin1(colours[i]);
    QTest::newRow("8") << 8 << "#FFFFFF";
    QTest::newRow("-1") << -1 << "#FFFFFF";
}

void TstStyleSheet::colourTable()
{
    QFETCH(int, index);
    QFETCH(QString, colour);
    QCOMPARE(colorByIndex(index), colour);
}

void TstStyleSheet::sizesFollowTheFactor()
{
    setFactor(1.25);
    const QString button = pushButtonStyleSheet();
    QVERIFY(button.startsWith(QStringLiteral(
        "QPushButton{padding-left:12px;padding-right:12px;font-size:17px;background-color:white;"
        "border:1px solid #d9d9d9;border-radius:5px;color:#1D1D1D;}")));
    QVERIFY(button.contains(QStringLiteral(
        "QPushButton:hover{font-size:17px;background-color:#FFFFFF;border:1px solid #3A7BFD;border-radius:5px;color:#3A7BFD;}")));
    QVERIFY(button.endsWith(QStringLiteral(
        "QPushButton:disabled{font-size:17px;background-color:#F5F5F5;border:1px solid #d9d9d9;border-radius:5px;color:#d9d9d9;}")));

    const QString checkBox = checkBoxStyleSheet();
    QVERIFY(checkBox.startsWith(QStringLiteral("QCheckBox::indicator{width:20px;height:20px;}")));
    QVERIFY(checkBox.contains(QStringLiteral(
        "QCheckBox::indicator:indeterminate:hover{border-image:url(source/skin/public/partiallyChecked_hover.png);}")));
    QVERIFY(checkBox.endsWith(QStringLiteral("QCheckBox{font-size:17px;}")));

    QCOMPARE(menuStyleSheet(), QStringLiteral(
        "QMenu{background-color:white;border-radius:5px;padding:7px;border: 2px solid #F7F7F7;}"
        "QMenu::item{height:25px;background-color:white;color:#353535;font-size:15px;padding:7px;}"
        "QMenu::item:selected{background-color:#f1f1f1;border-radius:5px;}"));
}

void TstStyleSheet::scrollBarSheetIsFixedAndItsHoverRuleApplies()
{
    const QString atOne = scrollBarStyleSheet();
    setFactor(1.5);
    QCOMPARE(scrollBarStyleSheet(), atOne);
    QVERIFY(atOne.contains(QStringLiteral(
        "QScrollBar::handle:vertical::hover{background: rgba(85,85,85,0.90);border-radius: 5px;width:15px;}")));

    // Qt reads the doubled colon before "hover" as the state: the handle
    // under the pointer darkens.
    QWidget host;
    host.setStyleSheet(atOne);
    auto *bar = new ExposedScrollBar(&host);
    bar->setRange(0, 1000);
    bar->setPageStep(10);
    bar->setGeometry(0, 0, 10, 300);
    host.resize(40, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QStyleOptionSlider option;
    bar->initStyleOption(&option);
    const QPoint handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
                              .center();
    QTest::mouseMove(&host, QPoint(30, 150));
    const QColor normal = bar->grab().toImage().pixelColor(handle);
    QTest::mouseMove(bar, handle);
    // rgba(126,126,126,0.50) and rgba(85,85,85,0.90) over the groove's rgb(229, 229, 229).
    QVERIFY2(qAbs(normal.red() - 0xb2) <= 3, qPrintable(normal.name()));
    const auto hovered = [bar, handle] { return bar->grab().toImage().pixelColor(handle); };
    QTRY_VERIFY2(qAbs(hovered().red() - 0x63) <= 3, qPrintable(hovered().name()));
}

void TstStyleSheet::sharedSheetsParseAndNameShippedImages()
{
    const QString sheets[] = {pushButtonStyleSheet(), checkBoxStyleSheet(), menuStyleSheet(), scrollBarStyleSheet()};
    for (const QString &sheet : sheets) {
        WarningCollector warnings;
        QWidget host;
        host.setStyleSheet(sheet);
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(new QPushButton(QStringLiteral("按钮")));
        auto *box = new QCheckBox(QStringLiteral("全选"));
        box->setTristate(true);
        layout->addWidget(box);
        layout->addWidget(new QScrollBar(Qt::Vertical));
        QMenu menu(&host);
        menu.addAction(QStringLiteral("重启"));
        host.show();
        menu.ensurePolished();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
        for (const QString &image : imagesNamedIn(sheet))
            QVERIFY2(QFile::exists(image), qPrintable(image));
    }
}

void TstStyleSheet::shellPopupSheetsParseAndNameShippedImages()
{
    WarningCollector warnings;
    QWidget main;
    main.resize(900, 600);
    main.show();
    auto *frame = new ZELBasePopupWid(QStringLiteral("标题"), &main);
    ZELConfirmWid::showConfirm(QStringLiteral("提示"), QStringLiteral("内容"),
                               ZELConfirmWid::Ok | ZELConfirmWid::Cancel, &main, {});
    ZELToastWid toast(0, QStringLiteral("成功"));
    toast.show();
    frame->setContent(new QWidget);
    for (ZELBasePopContentWid *content : std::initializer_list<ZELBasePopContentWid *>{
             new ZELTipsWid, new ZELVideoAndAudioTipWid, new CAboutWid}) {
        auto *notice = new ZELBasePopupWid(QStringLiteral("提示"), &main);
        notice->setContent(content);
    }
    auto *menu = new CGroupMenuWid(&main);
    menu->addItem(QStringLiteral("默认分组"), QStringLiteral("1"));
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(QTest::qWaitForWindowExposed(&toast));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));

    QStringList sheets = sheetsOf(&main) + sheetsOf(&toast);
    QVERIFY(sheets.join(QString()).contains(QStringLiteral("main_close.png")));
    for (const QString &sheet : sheets) {
        for (const QString &image : imagesNamedIn(sheet))
            QVERIFY2(QFile::exists(image), qPrintable(image));
    }
}

void TstStyleSheet::skinImagesLoad()
{
    const QStringList images{"source/skin/phone_default.jpg", "source/icon.ico", "source/skin/main_close.png",
                             "source/skin/microphone.png"};
    QWidget sampler;
    sampler.setStyleSheet(checkBoxStyleSheet());
    auto *layout = new QHBoxLayout(&sampler);
    for (const QString &path : images) {
        const QPixmap picture(path);
        QVERIFY2(!picture.isNull(), qPrintable(path));
        auto *label = new QLabel;
        label->setPixmap(picture.height() > 160 ? picture.scaledToHeight(160, Qt::SmoothTransformation) : picture);
        layout->addWidget(label);
    }
    auto *boxes = new QVBoxLayout;
    for (Qt::CheckState state : {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}) {
        auto *box = new QCheckBox(QStringLiteral("全选"));
        box->setTristate(true);
        box->setCheckState(state);
        boxes->addWidget(box);
    }
    layout->addLayout(boxes);
    sampler.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sampler));
    QVERIFY(testkit::saveScreen(&sampler, QStringLiteral("skins")));
}

QTEST_MAIN(TstStyleSheet)
#include "tst_stylesheet.moc"
