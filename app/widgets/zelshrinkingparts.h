// Parts of a popup that give way when the popup has less room than it would
// like (a low or narrow window): a wrapped text that scrolls and a picture
// that scales down. Where there is room both stand at their own size.
#pragma once

#include <QLabel>
#include <QScrollArea>

// A wrapped text, as tall as its lines at its width where its layout has the
// room, scrolling where it is given less. The label stays the text's label
// (its object name, style and text are the caller's).
class ZELScrollingText : public QScrollArea
{
    Q_OBJECT

public:
    // Takes the label as its widget and has it wrap its text.
    explicit ZELScrollingText(QLabel *label, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void showBarIfNeeded();

    QLabel *m_label;
    mutable int m_hintWidth = -1; // the width sizeHint last counted the lines at
};

// A picture at its own size where there is room, scaled down with its
// proportions kept and centred where there is less, down to a quarter of its
// height. The picture is the label's pixmap.
class ZELFittedPicture : public QLabel
{
    Q_OBJECT

public:
    explicit ZELFittedPicture(QWidget *parent = nullptr);

    // Where the picture is drawn, in the label.
    QRect pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize pictureSize() const;

    mutable int m_hintWidth = -1; // the width sizeHint last scaled the picture to
};
