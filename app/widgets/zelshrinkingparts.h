// Parts of a popup that give way when the popup has less room than it would
// like (a low or narrow window): a wrapped text that scrolls. Where there is
// room it stands at its own size.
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
