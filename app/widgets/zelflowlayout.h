// A layout that places its items left to right at their preferred sizes and
// starts a new line when the next one would pass the right edge, like words
// in a paragraph: the device page's toolbar wraps its buttons with it when the
// window is narrow, and grows in height instead.
#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

class ZELFlowLayout : public QLayout
{
    Q_OBJECT

public:
    // -1 for the margin or a spacing takes the value from the style.
    explicit ZELFlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~ZELFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

private:
    // Places the items in rect (or only measures, with testOnly) and gives
    // the height they take.
    int arrangeItems(const QRect &rect, bool testOnly) const;
    int styleSpacing(QStyle::PixelMetric metric) const;
    int gapBetweenButtons(QLayoutItem *item, Qt::Orientation orientation) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
