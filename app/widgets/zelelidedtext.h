// Names the user or the server chose (a phone, a group, an app) shown in a
// fixed room: the widget's text() stays the whole name, but a name wider than
// the room the layout gives is drawn shortened with "…" at its end and shown
// whole as the tip, and the name no longer widens the row, column or tile it
// sits in.
#pragma once

#include <QCheckBox>
#include <QLabel>

// A plain-text label.
class ZELElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ZELElidedLabel(QWidget *parent = nullptr);

    // The text as drawn at the label's current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRoom() const;
};

// A check box whose text is a name.
class ZELElidedCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit ZELElidedCheckBox(QWidget *parent = nullptr);

    // The text as drawn at the box's current width.
    QString shownText() const;
    // Where the text is drawn.
    QRect textRoom() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
