// The popup frame: a dimmed overlay laid over a parent window (by default the
// main window) with a centred white panel holding a title bar and one content
// widget. Dialogs shown while the main window is open are popups of this kind,
// not windows of their own.
#pragma once

#include "zelbasewid.h"

#include <QMargins>
#include <QPointer>

class QHBoxLayout;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Served by the main window: the width of the drop-shadow border round its
// visible panel. A popup over it covers the panel only.
class ZELShadowMarginsHost
{
public:
    virtual ~ZELShadowMarginsHost() = default;
    virtual QMargins getShadowMargins() const = 0;
};

// Served by a web view hosted with setWebContent. The view must also declare
// the signal sigClose(), on which the frame goes; closePage lets the page
// decide whether to close.
class ZELPopupWebPage
{
public:
    virtual ~ZELPopupWebPage() = default;
    virtual void closePage() = 0;
};

// The process-wide main window: the default parent of popups and confirm
// boxes. A deleted window reads as null.
QWidget *getMainWidget();
void setMainWidget(QWidget *widget);

class ZELBasePopupWid : public ZELBaseWid
{
    Q_OBJECT

public:
    // A null parent means the main window. The frame starts hidden; it shows
    // when it receives its content.
    explicit ZELBasePopupWid(QString title, QWidget *parent = nullptr);
    ~ZELBasePopupWid() override;

    void showTitle(bool show);
    // Hosts a popup content (a ZELBasePopContentWid) and shows the frame. A
    // null content discards the frame.
    void setContent(QWidget *content);
    // Hosts a web view (a ZELPopupWebPage) over the main window's panel.
    void setWebContent(QWidget *page);

    QWidget *content() const { return m_content; }

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A width or height the frame fixed on its content, with the content's
    // own bounds to give back.
    struct FixedBound
    {
        int fixedTo = -1; // -1 for none
        int ownMinimum = 0;
        int ownMaximum = QWIDGETSIZE_MAX;
    };

    void buildForm();
    void takeKeyboard();
    void giveKeyboardBack();
    void hostContent(QWidget *content);
    void coverParent();
    void fitContent();
    void fitContentWidth();
    void fitContentHeight();
    static int ownMinimum(const QWidget *content, Qt::Orientation direction, FixedBound &bound);
    static void fixBound(QWidget *content, Qt::Orientation direction, FixedBound &bound, int fixedTo);
    void showAlone(bool narrowWideContent);
    void onCloseClicked();

    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_bg_popup = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QWidget *widget_content = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_title = nullptr;
    QHBoxLayout *horizontalLayout_title = nullptr;
    QLabel *label_title = nullptr;
    QPushButton *pushButton_close = nullptr;
    QWidget *widget_center = nullptr;
    QVBoxLayout *verticalLayout_content = nullptr;

    QPointer<QWidget> m_content;
    bool m_followsParent = false; // laid over its parent, it keeps to the parent's size
    bool m_fitsContentWidth = false; // a popup content, narrowed when wider or taller than the frame
    FixedBound m_width; // narrowed
    FixedBound m_height; // shortened
    QPointer<QWidget> m_focusBefore; // had the keyboard before the overlay took it
};
