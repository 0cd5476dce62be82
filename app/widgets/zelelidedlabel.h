// A plain-text label for a name the user or the server chose (a phone, a
// group): text() stays the whole name, but a name wider than the room the
// layout gives is drawn shortened with "…" at its end and shown whole as the
// tip, and the name no longer widens the row or tile it sits in.
#pragma once

#include <QLabel>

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
