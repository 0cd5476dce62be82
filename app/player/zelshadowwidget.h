// The frame's drop shadow, painted into the margins of the widget's layout
// around the panel it holds. A graphics effect would re-render and blur the
// whole window for every video frame; this paints a few rings instead, and
// only where the margins are.
#pragma once

#include <QWidget>

class ZELShadowWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZELShadowWidget(QWidget *parent = nullptr);

    void setShadowEnabled(bool on);
    bool isShadowEnabled() const { return m_enabled; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_enabled = true;
};
