// The login dialog: a frameless, painted, fixed-size window that shows the
// local login page and closes accepted once the page has handed over a login
// the bridge took. Dragged by its title bar.
#pragma once

#include <QDialog>
#include <QPoint>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class LoginChannel;
class ZELWebViewBase;

class ZELLoginWid : public QDialog
{
    Q_OBJECT

public:
    explicit ZELLoginWid(QWidget *parent = nullptr);

    LoginChannel *channel() const { return m_channel; }
    ZELWebViewBase *webView() const { return widget; }

private slots:
    void on_pushButton_close_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildForm();
    void initSize();
    void initStyle();

    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_bg = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_title = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_title = nullptr;
    QPushButton *pushButton_close = nullptr;
    QStackedWidget *stackedWidget_content = nullptr;
    QWidget *page_view = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    ZELWebViewBase *widget = nullptr;

    LoginChannel *m_channel = nullptr; // owned by the web view
    QPoint m_lastPos{-1, -1};
    bool m_dragging = false;
};
