// The bases every widget of the program with a form of its own derives from.
// A subclass builds its form, then runs initUi, initSize and initStyle in that
// order (unless it says otherwise), then makes its connections.
#pragma once

#include <QWidget>

class ZELBaseWid : public QWidget
{
    Q_OBJECT

public:
    explicit ZELBaseWid(QWidget *parent = nullptr);

protected:
    // Texts, window flags and attributes, children the form lacks.
    virtual void initUi() = 0;
    // Style sheets, filled with scaled pixel sizes.
    virtual void initStyle() = 0;
    // Fixed sizes, margins and spacings, through scaled().
    virtual void initSize() = 0;
};

// The content of a popup frame (ZELBasePopupWid). It closes its frame, and
// itself with it, by emitting sigClose.
class ZELBasePopContentWid : public ZELBaseWid
{
    Q_OBJECT

public:
    explicit ZELBasePopContentWid(QWidget *parent = nullptr);

    // What the frame's close button calls.
    virtual void closeContent();

signals:
    void sigClose();
};
