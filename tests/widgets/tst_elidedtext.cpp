// Names drawn shortened when their room is too small, and the screen check
// that finds a text cut anywhere else.
#include "screens.h"
#include "zelelidedtext.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

const QString kLongName = QStringLiteral("华东一区办公室的云手机测试用机编号零零一");
const QChar kEllipsis(0x2026);

using MakeWidget = std::function<QWidget *(QWidget *)>;

} // namespace

Q_DECLARE_METATYPE(MakeWidget)

class TstElidedText : public QObject
{
    Q_OBJECT

private slots:
    void namesAreShortenedNotCut_data();
    void namesAreShortenedNotCut();
    void aNameDoesNotWidenItsRow();
    void cutTextsAreFound_data();
    void cutTextsAreFound();
};

void TstElidedText::namesAreShortenedNotCut_data()
{
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("label, long name") << false << kLongName << true;
    QTest::newRow("label, short name") << false << QStringLiteral("云机-0001") << false;
    QTest::newRow("check box, long name") << true << kLongName << true;
    QTest::newRow("check box, short name") << true << QStringLiteral("云机-0001") << false;
}

void TstElidedText::namesAreShortenedNotCut()
{
    QFETCH(bool, checkBox);
    QFETCH(QString, text);
    QFETCH(bool, shortened);
    QWidget row;
    row.setFixedWidth(160);
    auto *layout = new QHBoxLayout(&row);
    QWidget *name = nullptr;
    std::function<QString()> shown;
    if (checkBox) {
        auto *box = new ZELElidedCheckBox(&row);
        box->setText(text);
        shown = [box] { return box->shownText(); };
        name = box;
    } else {
        auto *label = new ZELElidedLabel(&row);
        label->setText(text);
        shown = [label] { return label->shownText(); };
        name = label;
    }
    layout->addWidget(name);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));

    QCOMPARE(name->property("text").toString(), text); // the whole name stays the text
    QCOMPARE(shown().endsWith(kEllipsis), shortened);
    QCOMPARE(shown() == text, !shortened);
    QCOMPARE(testkit::clippedTexts(&row), QStringList());
}

void TstElidedText::aNameDoesNotWidenItsRow()
{
    // A row of a fixed-width list: the name gives way, the count keeps its place.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *name = new ZELElidedLabel(&row);
    name->setText(kLongName);
    layout->addWidget(name);
    layout->addStretch();
    auto *count = new QLabel(QStringLiteral("选中0/0"), &row);
    layout->addWidget(count);
    QVERIFY(row.minimumSizeHint().width() < name->fontMetrics().horizontalAdvance(kLongName));
    row.resize(200, 30);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(count->geometry().right() < row.width());
    QCOMPARE(testkit::clippedTexts(&row), QStringList());
}

void TstElidedText::cutTextsAreFound_data()
{
    QTest::addColumn<MakeWidget>("make");
    QTest::addColumn<int>("found");
    using Make = MakeWidget;
    QTest::newRow("label too narrow") << Make([](QWidget *p) {
        auto *w = new QLabel(kLongName, p);
        w->setFixedWidth(60);
        return w;
    }) << 1;
    QTest::newRow("label too low") << Make([](QWidget *p) {
        auto *w = new QLabel(QStringLiteral("云机"), p);
        w->setFixedHeight(4);
        return w;
    }) << 1;
    QTest::newRow("word-wrapped label") << Make([](QWidget *p) {
        auto *w = new QLabel(kLongName, p);
        w->setWordWrap(true);
        w->setFixedWidth(60);
        return w;
    }) << 0;
    QTest::newRow("button too narrow") << Make([](QWidget *p) {
        auto *w = new QPushButton(QStringLiteral("开发者模式操作明细"), p);
        w->setFixedWidth(40);
        return w;
    }) << 1;
    QTest::newRow("button with && that fits") << Make([](QWidget *p) {
        auto *w = new QPushButton(QStringLiteral("A&&B"), p);
        w->setFixedWidth(w->fontMetrics().horizontalAdvance(QStringLiteral("A&B")) + 12);
        return w;
    }) << 0;
    QTest::newRow("field hint too long") << Make([](QWidget *p) {
        auto *w = new QLineEdit(p);
        w->setPlaceholderText(kLongName);
        w->setFixedWidth(60);
        return w;
    }) << 1;
    QTest::newRow("hidden label") << Make([](QWidget *p) {
        auto *w = new QLabel(kLongName, p);
        w->setFixedWidth(60);
        w->hide();
        return w;
    }) << 0;
}

void TstElidedText::cutTextsAreFound()
{
    QFETCH(MakeWidget, make);
    QFETCH(int, found);
    QWidget screen;
    auto *layout = new QHBoxLayout(&screen);
    layout->addWidget(make(&screen));
    layout->addStretch();
    screen.resize(400, 100);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(testkit::clippedTexts(&screen).size(), found);
}

QTEST_MAIN(TstElidedText)
#include "tst_elidedtext.moc"
