// The flow layout: where it puts its items at a few widths, how tall it gets,
// and that any kind of item (spacers too) can sit in it.
#include "screens.h"
#include "zelflowlayout.h"

#include <QProxyStyle>
#include <QPushButton>
#include <QSpacerItem>
#include <QtTest>

namespace {

// A widget that asks for a fixed size.
class Block : public QWidget
{
public:
    explicit Block(QSize hint)
        : m_hint(hint)
    {
    }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// A style that leaves layout spacing to the kinds of the neighbours, as some
// platform styles do: the layout then asks for the gap between two buttons.
class NeighbourSpacingStyle : public QProxyStyle
{
public:
    NeighbourSpacingStyle()
        : QProxyStyle(QStringLiteral("fusion"))
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_LayoutHorizontalSpacing || metric == PM_LayoutVerticalSpacing)
            return -1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int layoutSpacing(QSizePolicy::ControlType, QSizePolicy::ControlType, Qt::Orientation orientation,
                      const QStyleOption *, const QWidget *) const override
    {
        return orientation == Qt::Horizontal ? 13 : 7;
    }
};

} // namespace

class TstFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void placesItemsAtAWidth_data();
    void placesItemsAtAWidth();
    void heightForWidthCountsLinesGapsAndMargins();
    void emptyLayout();
    void outOfRangeIndexesChangeNothing();
    void itemsThatAreNotWidgetsTakeTheStyleOfTheParent();
    void defaultsComeFromTheStyle();
    void toolbarWrapsWhenNarrow();
};

void TstFlowLayout::placesItemsAtAWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<QPoint>>("places");

    const QList<QSize> two50{{50, 20}, {50, 20}};
    QTest::newRow("100: 50 + 50 wrap") << 100 << two50 << QList<QPoint>{{0, 0}, {0, 20}};
    QTest::newRow("101: 50 + 50 share") << 101 << two50 << QList<QPoint>{{0, 0}, {50, 0}};
    QTest::newRow("too wide stays alone") << 100 << QList<QSize>{{30, 20}, {150, 25}, {30, 10}}
                                          << QList<QPoint>{{0, 0}, {0, 20}, {0, 45}};
    QTest::newRow("wide first item") << 100 << QList<QSize>{{150, 25}, {30, 10}}
                                     << QList<QPoint>{{0, 0}, {0, 25}};
    QTest::newRow("250: three on a line") << 250 << QList<QSize>{{80, 20}, {80, 30}, {80, 20}, {80, 20}}
                                          << QList<QPoint>{{0, 0}, {80, 0}, {160, 0}, {0, 30}};
}

void TstFlowLayout::placesItemsAtAWidth()
{
    QFETCH(int, width);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QPoint>, places);

    QWidget host;
    auto *layout = new ZELFlowLayout(&host, 0, 0, 0);
    QList<Block *> blocks;
    for (const QSize &size : sizes) {
        blocks << new Block(size);
        layout->addWidget(blocks.last());
    }
    layout->setGeometry(QRect(0, 0, width, 400));
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(blocks.at(i)->pos(), places.at(i));
        QCOMPARE(blocks.at(i)->size(), sizes.at(i)); // never stretched or shrunk
    }
}

void TstFlowLayout::heightForWidthCountsLinesGapsAndMargins()
{
    QWidget host;
    auto *layout = new ZELFlowLayout(&host, 3, 4, 6);
    auto *a = new Block({40, 30});
    auto *b = new Block({40, 40});
    auto *c = new Block({40, 20});
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    // 3 + 40 + 4 + 40 = 87 fits in 100 - 3; the third does not.
    QCOMPARE(layout->heightForWidth(100), 46 + 20 + 3 + 3);
    layout->setGeometry(QRect(0, 0, 100, 200));
    QCOMPARE(a->pos(), QPoint(3, 3));
    QCOMPARE(b->pos(), QPoint(47, 3));
    QCOMPARE(c->pos(), QPoint(3, 3 + 46));
    QVERIFY(layout->hasHeightForWidth());
    QCOMPARE(layout->expandingDirections(), Qt::Orientations());
    QCOMPARE(layout->sizeHint(), QSize(-1, 40));
}

void TstFlowLayout::emptyLayout()
{
    QWidget host;
    auto *layout = new ZELFlowLayout(&host, 7, 0, 0);
    QCOMPARE(layout->heightForWidth(300), 14);
    QCOMPARE(layout->sizeHint(), QSize(-1, 0));
    QCOMPARE(layout->count(), 0);
}

void TstFlowLayout::outOfRangeIndexesChangeNothing()
{
    QWidget host;
    auto *layout = new ZELFlowLayout(&host, 0, 0, 0);
    layout->addWidget(new Block({10, 10}));
    QCOMPARE(layout->takeAt(-1), nullptr);
    QCOMPARE(layout->takeAt(layout->count()), nullptr);
    QCOMPARE(layout->itemAt(1), nullptr);
    QCOMPARE(layout->count(), 1);
    QLayoutItem *item = layout->takeAt(0);
    QVERIFY(item);
    QCOMPARE(layout->count(), 0);
    delete item->widget();
    delete item;
}

void TstFlowLayout::itemsThatAreNotWidgetsTakeTheStyleOfTheParent()
{
    const QString previousStyle = QApplication::style()->objectName();
    QApplication::setStyle(new NeighbourSpacingStyle);
    auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(previousStyle); });

    QWidget host;
    auto *layout = new ZELFlowLayout(&host, 0, -1, -1);
    QCOMPARE(layout->horizontalSpacing(), -1);
    auto *first = new Block({40, 20});
    layout->addWidget(first);
    layout->addItem(new QSpacerItem(30, 10));
    auto *nested = new QHBoxLayout;
    auto *inNested = new Block({20, 20});
    inNested->setParent(&host);
    nested->addWidget(inNested);
    layout->addItem(nested);
    auto *last = new Block({40, 20});
    layout->addWidget(last);

    layout->setGeometry(QRect(0, 0, 1000, 100));
    QCOMPARE(last->x(), 40 + 13 + 30 + 13 + nested->sizeHint().width() + 13);
    // Wrapped one per line: 20 + 7 + 10 + 7 + nested + 7 + 20.
    QCOMPARE(layout->heightForWidth(45), 20 + 7 + 10 + 7 + nested->sizeHint().height() + 7 + 20);
}

void TstFlowLayout::defaultsComeFromTheStyle()
{
    QWidget host;
    auto *layout = new ZELFlowLayout(&host);
    int left, top, right, bottom;
    layout->getContentsMargins(&left, &top, &right, &bottom);
    QCOMPARE(left, host.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &host));
    QCOMPARE(bottom, host.style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &host));
    QCOMPARE(layout->horizontalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));
    QCOMPARE(layout->verticalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &host));

    // Inside another layout the spacing is that layout's.
    auto *outer = new QVBoxLayout;
    outer->setSpacing(9);
    auto *inner = new ZELFlowLayout(nullptr);
    outer->addLayout(inner);
    QCOMPARE(inner->horizontalSpacing(), 9);
    delete outer;
}

void TstFlowLayout::toolbarWrapsWhenNarrow()
{
    QWidget toolbar;
    auto *layout = new ZELFlowLayout(&toolbar, -1, -1, -1);
    const QStringList names{"重启", "恢复出厂", "摇一摇", "开启开发者模式", "关闭开发者模式", "启动应用",
                            "停止应用", "卸载应用", "批量重命名", "移动分组"};
    QList<QPushButton *> buttons;
    for (const QString &name : names) {
        buttons << new QPushButton(name);
        layout->addWidget(buttons.last());
    }
    toolbar.resize(360, layout->heightForWidth(360));
    toolbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    QVERIFY(buttons.last()->y() > buttons.first()->y());
    for (QPushButton *button : buttons)
        QVERIFY(toolbar.rect().contains(button->geometry()));
    QVERIFY(testkit::saveScreen(&toolbar, QStringLiteral("flowlayout")));
}

QTEST_MAIN(TstFlowLayout)
#include "tst_flowlayout.moc"
