// The popup frame as the screens use it: where it lies over its parent, how it
// closes, what a missing content or a missing window does, and the
// process-wide main-window pointer it falls back on.
#include "screens.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zeldpitool.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The main window's part in a popup: a window with a drop-shadow border.
class StandInMainWid : public ZELBaseWid, public ZELShadowMarginsHost
{
public:
    explicit StandInMainWid(int shadow)
        : m_shadow(shadow)
    {
        resize(1000, 700);
    }
    QMargins getShadowMargins() const override { return {m_shadow, m_shadow, m_shadow, m_shadow}; }

protected:
    void initUi() override {}
    void initStyle() override {}
    void initSize() override {}

private:
    int m_shadow;
};

class StandInContent : public ZELBasePopContentWid
{
public:
    explicit StandInContent(int width = 300)
    {
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("云手机内容"), this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        setFixedWidth(width);
        setFixedHeight(160);
    }

protected:
    void initUi() override {}
    void initStyle() override {}
    void initSize() override {}
};

// A content with a text that wraps, given after the content is hosted (as a
// confirm box gets its message), and a button below it.
class StandInTextContent : public ZELBasePopContentWid
{
public:
    StandInTextContent()
    {
        auto *layout = new QVBoxLayout(this);
        text = new QLabel(this);
        text->setWordWrap(true);
        layout->addWidget(text);
        button = new QPushButton(QStringLiteral("立即更新"), this);
        layout->addWidget(button);
        setFixedWidth(420);
    }

    QLabel *text = nullptr;
    QPushButton *button = nullptr;

protected:
    void initUi() override {}
    void initStyle() override {}
    void initSize() override {}
};

// A web view's part in a popup: it decides itself whether to close.
class StandInWebPage : public QWidget, public ZELPopupWebPage
{
    Q_OBJECT

public:
    bool agreeToClose = false;
    int closeRequests = 0;

    void closePage() override
    {
        ++closeRequests;
        if (agreeToClose)
            emit sigClose();
    }

signals:
    void sigClose();
};

QPushButton *closeButton(ZELBasePopupWid *frame)
{
    return frame->findChild<QPushButton *>(QStringLiteral("pushButton_close"));
}

} // namespace

class TstPopupFrame : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void coversItsParent_data();
    void coversItsParent();
    void narrowsAWideContent();
    void narrowsAgainAsTheParentIsResized();
    void shortensATallContent_data();
    void shortensATallContent();
    void neverTallerThanItsRoom_data();
    void neverTallerThanItsRoom();
    void nullContentDiscardsTheFrame();
    void closeButtonClosesThroughTheContent();
    void closeButtonDiscardsAContentOfAnotherKind();
    void webPageDecidesOnClosing();
    void escapeClosesLikeTheCloseButton();
    void keyboardStaysInThePopup();
    void shortcutsUnderTheOverlayWaitForTheirWindow();
    void untitledFrameKeepsTheContentInsideThePanel();
    void mainWidgetPointerFollowsTheWindow();
    void withoutAnyWindowTheFrameStandsAlone();
};

void TstPopupFrame::cleanup()
{
    testkit::discardPopups();
    setMainWidget(nullptr);
}

void TstPopupFrame::coversItsParent_data()
{
    QTest::addColumn<int>("shadow");
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("maximised main window") << 0 << true << QRect(0, 0, 1000, 700);
    QTest::newRow("restored main window") << 5 << true << QRect(5, 5, 990, 690);
    QTest::newRow("another window") << 5 << false << QRect(0, 0, 1000, 700);
}

void TstPopupFrame::coversItsParent()
{
    QFETCH(int, shadow);
    QFETCH(bool, mainWindow);
    QFETCH(QRect, expected);

    std::unique_ptr<QWidget> parent;
    if (mainWindow) {
        parent.reset(new StandInMainWid(shadow));
    } else {
        parent.reset(new QWidget);
        parent->resize(1000, 700);
    }
    parent->show();

    auto *frame = new ZELBasePopupWid(QStringLiteral("设备信息"), parent.get());
    QVERIFY(!frame->isVisible());
    frame->setContent(new StandInContent);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->geometry(), expected);
    QCOMPARE(frame->parentWidget(), parent.get());
    QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("label_title"))->textFormat(), Qt::PlainText);
    if (mainWindow && shadow == 5)
        QVERIFY(testkit::saveScreen(parent.get(), QStringLiteral("popupframe")));
}

void TstPopupFrame::narrowsAWideContent()
{
    QWidget parent;
    parent.resize(700, 500);
    parent.show();
    auto *frame = new ZELBasePopupWid(QStringLiteral("标题"), &parent);
    auto *content = new StandInContent(800);
    frame->setContent(content);
    QCOMPARE(content->width(), 660);
    QCOMPARE(content->maximumWidth(), 660);
}

// A content of a fixed width: narrowed when the window shrinks under it, back
// at its own width when the window has room again. A web page never is.
void TstPopupFrame::narrowsAgainAsTheParentIsResized()
{
    StandInMainWid main(5);
    main.resize(900, 600);
    main.show();
    auto *frame = new ZELBasePopupWid(QStringLiteral("标题"), &main);
    auto *content = new StandInContent(800);
    frame->setContent(content);
    QCOMPARE(content->width(), 800);

    main.resize(705, 600);
    QTRY_COMPARE(frame->width(), 695);
    QCOMPARE(content->width(), 655);
    main.resize(600, 600);
    QTRY_COMPARE(frame->width(), 590);
    QCOMPARE(content->width(), 550);
    main.resize(1000, 600);
    QTRY_COMPARE(frame->width(), 990);
    QTRY_COMPARE(content->width(), 800);
    QCOMPARE(content->minimumWidth(), 800);
    QCOMPARE(content->maximumWidth(), 800);

    setMainWidget(&main);
    auto *webFrame = new ZELBasePopupWid(QStringLiteral("云盘"), nullptr);
    auto *page = new StandInWebPage;
    page->setFixedWidth(1200);
    webFrame->setWebContent(page);
    main.resize(800, 600);
    QTRY_COMPARE(webFrame->width(), 790);
    QCOMPARE(page->width(), 1200);
}

void TstPopupFrame::shortensATallContent_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<int>("contentHeight");
    // Room of 40 within the frame; the title bar is 40 high, an untitled
    // panel holds its content 5 inside.
    QTest::newRow("titled, low window") << true << 480 << 400;
    QTest::newRow("untitled, low window") << false << 480 << 430;
    QTest::newRow("titled, fits") << true << 700 << 600;
    QTest::newRow("titled, fits exactly") << true << 640 << 600;
}

// A content too tall for the frame is shortened so the panel stays inside
// the window, lowered under it or not; given room again, the content has its
// own height back. A web page never is.
void TstPopupFrame::shortensATallContent()
{
    QFETCH(bool, titled);
    QFETCH(int, windowHeight);
    QFETCH(int, contentHeight);
    const int chrome = titled ? 40 : 10;

    StandInMainWid main(0);
    main.resize(1000, 700);
    main.show();
    QWidget *content = nullptr;
    QWidget *panel = nullptr;
    const auto open = [&] {
        auto *frame = new ZELBasePopupWid(QStringLiteral("标题"), &main);
        frame->showTitle(titled);
        content = new StandInContent;
        content->setFixedHeight(600);
        frame->setContent(content);
        panel = frame->findChild<QWidget *>(QStringLiteral("widget_content"));
        return frame;
    };
    const auto panelInWindow = [&] { return QRect(panel->mapTo(&main, QPoint(0, 0)), panel->size()); };

    // Lowered under the open popup.
    ZELBasePopupWid *frame = open();
    QTRY_COMPARE(panel->height(), 600 + chrome);
    main.resize(1000, windowHeight);
    QTRY_COMPARE(frame->height(), windowHeight);
    QCOMPARE(content->height(), contentHeight);
    QTRY_COMPARE(panel->height(), contentHeight + chrome);
    QVERIFY(main.rect().contains(panelInWindow()));
    main.resize(1000, 700);
    QTRY_COMPARE(content->height(), 600);
    QCOMPARE(content->minimumHeight(), 600);
    QCOMPARE(content->maximumHeight(), 600);
    delete frame;

    // Opened in the low window.
    main.resize(1000, windowHeight);
    open();
    QCOMPARE(content->height(), contentHeight);
    QTRY_COMPARE(panel->height(), contentHeight + chrome);
    QVERIFY(main.rect().contains(panelInWindow()));

    // A web page is left as it is, as for the width.
    setMainWidget(&main);
    auto *webFrame = new ZELBasePopupWid(QStringLiteral("云盘"), nullptr);
    auto *page = new StandInWebPage;
    page->setFixedHeight(900);
    webFrame->setWebContent(page);
    QTRY_COMPARE(webFrame->height(), windowHeight);
    QCOMPARE(page->height(), 900);
}

void TstPopupFrame::neverTallerThanItsRoom_data()
{
    QTest::addColumn<bool>("titled");
    QTest::newRow("titled") << true;
    QTest::newRow("untitled") << false;
}

// A content whose layout asks for more than the window has (a wrapped text of
// many lines, which its layout never lets shrink) is kept to the room the
// frame leaves, when its text comes after it is hosted and at every size the
// window takes afterwards; its button stays in reach. Where the window has
// the room, the content stands at its own height.
void TstPopupFrame::neverTallerThanItsRoom()
{
    QFETCH(bool, titled);
    const int chrome = titled ? 40 : 10;

    StandInMainWid main(0);
    main.resize(1000, 500);
    main.show();
    auto *frame = new ZELBasePopupWid(QStringLiteral("发现新版本"), &main);
    frame->showTitle(titled);
    auto *content = new StandInTextContent;
    frame->setContent(content);
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("%1. 修复已知问题").arg(i);
    content->text->setText(lines.join(QLatin1Char('\n')));
    const int tall = content->heightForWidth(420);
    QVERIFY(tall > 1000);
    auto *panel = frame->findChild<QWidget *>(QStringLiteral("widget_content"));
    const auto panelInWindow = [&] { return QRect(panel->mapTo(&main, QPoint(0, 0)), panel->size()); };

    for (const QSize size :
         {QSize(1000, 500), QSize(1280, 720), QSize(1000, 500), QSize(800, 600), QSize(1000, tall + chrome)}) {
        main.resize(size);
        const QByteArray atSize = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        const char *at = atSize.constData();
        QTRY_COMPARE(frame->size(), size);
        if (size.height() >= tall + chrome) {
            QTRY_COMPARE_WITH_TIMEOUT(content->height(), tall, 5000);
            QVERIFY2(testkit::showsWholeText(content->text), at);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(content->height(), size.height() - 40 - chrome, 5000);
        }
        QTRY_COMPARE(panel->height(), content->height() + chrome);
        QVERIFY2(main.rect().contains(panelInWindow()), at);
        QTRY_VERIFY2(testkit::inReach(content->button), at);
    }
    QCOMPARE(content->minimumHeight(), 0);
    QCOMPARE(content->maximumHeight(), QWIDGETSIZE_MAX);
}

void TstPopupFrame::nullContentDiscardsTheFrame()
{
    StandInMainWid main(5);
    main.show();
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("标题"), &main);
    frame->setContent(nullptr);
    QVERIFY(!frame->isVisible());
    QTRY_VERIFY(frame.isNull());
}

void TstPopupFrame::closeButtonClosesThroughTheContent()
{
    StandInMainWid main(5);
    main.show();
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("标题"), &main);
    QPointer<StandInContent> content = new StandInContent;
    int handled = 0;
    connect(content.data(), &ZELBasePopContentWid::sigClose, this, [&] {
        // The content's own handlers run while it is still alive.
        QVERIFY(!content.isNull());
        ++handled;
    });
    frame->setContent(content);

    QTest::mouseClick(closeButton(frame), Qt::LeftButton);
    QCOMPARE(handled, 1);
    QTRY_VERIFY(frame.isNull());
    QVERIFY(content.isNull());
}

void TstPopupFrame::closeButtonDiscardsAContentOfAnotherKind()
{
    StandInMainWid main(0);
    main.show();
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("标题"), &main);
    frame->setContent(new QLabel(QStringLiteral("不是弹窗内容")));
    QTest::mouseClick(closeButton(frame), Qt::LeftButton);
    QVERIFY(!frame->isVisible());
    QTRY_VERIFY(frame.isNull());
}

void TstPopupFrame::webPageDecidesOnClosing()
{
    StandInMainWid main(5);
    main.show();
    setMainWidget(&main);
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("云盘"), nullptr);
    auto *page = new StandInWebPage;
    page->setFixedWidth(1200);
    frame->setWebContent(page);
    QCOMPARE(frame->parentWidget(), &main);
    QCOMPARE(frame->geometry(), QRect(5, 5, 990, 690));
    QCOMPARE(page->width(), 1200); // a page is never narrowed

    QTest::mouseClick(closeButton(frame), Qt::LeftButton);
    QCOMPARE(page->closeRequests, 1);
    QCoreApplication::processEvents();
    QVERIFY(!frame.isNull() && frame->isVisible());

    page->agreeToClose = true;
    QTest::mouseClick(closeButton(frame), Qt::LeftButton);
    QTRY_VERIFY(frame.isNull());
}

void TstPopupFrame::escapeClosesLikeTheCloseButton()
{
    StandInMainWid main(5);
    auto *behind = new QPushButton(QStringLiteral("批量操作"), &main);
    QSignalSpy pressedBehind(behind, &QPushButton::clicked);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    behind->setFocus();

    // The keyboard leaves the window under the overlay with the mouse.
    QPointer<ZELBasePopupWid> untitled = new ZELBasePopupWid(QString(), &main);
    untitled->showTitle(false);
    untitled->setContent(new StandInContent);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(pressedBehind.count(), 0);
    // Without a close button no key closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!untitled.isNull() && untitled->isVisible());
    delete untitled;

    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("标题"), &main);
    QPointer<StandInContent> content = new StandInContent;
    int handled = 0;
    connect(content.data(), &ZELBasePopContentWid::sigClose, this, [&] { ++handled; });
    frame->setContent(content);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(handled, 1);
    QTRY_VERIFY(frame.isNull());
}

void TstPopupFrame::keyboardStaysInThePopup()
{
    StandInMainWid main(5);
    auto *behind = new QPushButton(QStringLiteral("关于"), &main);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    auto *content = new StandInContent;
    auto *upload = new QPushButton(QStringLiteral("上传/安装"), content);
    QSignalSpy pressedBehind(behind, &QPushButton::clicked);
    auto *reboot = new QPushButton(QStringLiteral("重启"), content);
    content->layout()->addWidget(upload);
    content->layout()->addWidget(reboot);
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("设备信息"), &main);
    frame->setContent(content);
    const auto insideFrame = [&frame] {
        QWidget *focused = QApplication::focusWidget();
        return focused && (focused == frame || frame->isAncestorOf(focused));
    };

    // Tab and Shift+Tab go round the popup's own controls, never to the
    // window under the overlay.
    upload->setFocus();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(insideFrame(), qPrintable(QApplication::focusWidget()->objectName()));
        }
    }
    QVERIFY(QApplication::focusWidget() != behind);

    // A focused button that turns disabled while its request runs leaves the
    // keyboard with the popup itself: Space works nothing, Escape still closes.
    reboot->setFocus();
    reboot->setEnabled(false);
    QCOMPARE(QApplication::focusWidget(), frame.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(pressedBehind.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(frame.isNull());
}

// The window's own shortcut (a player's Ctrl+V paste) takes no key meant for
// the popup over it; a field in the popup still pastes, and once the popup is
// gone the shortcut works again.
void TstPopupFrame::shortcutsUnderTheOverlayWaitForTheirWindow()
{
    StandInMainWid main(0);
    auto *video = new QLabel(&main);
    video->setFocusPolicy(Qt::StrongFocus);
    auto *paste = new QShortcut(QKeySequence(QStringLiteral("Ctrl+V")), video);
    paste->setContext(Qt::WindowShortcut);
    QSignalSpy pasted(paste, &QShortcut::activated);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    video->setFocus();
    QTest::keyClick(video, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pasted.count(), 1);

    auto *content = new StandInContent;
    auto *field = new QLineEdit(content);
    content->layout()->addWidget(field);
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QString(), &main);
    frame->showTitle(false);
    frame->setContent(content);
    QCOMPARE(QApplication::focusWidget(), frame.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pasted.count(), 1);

    QGuiApplication::clipboard()->setText(QStringLiteral("com.tencent.mm"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pasted.count(), 1);
    QCOMPARE(field->text(), QStringLiteral("com.tencent.mm"));

    delete frame;
    QCOMPARE(QApplication::focusWidget(), video);
    QTest::keyClick(video, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pasted.count(), 2);
}

void TstPopupFrame::untitledFrameKeepsTheContentInsideThePanel()
{
    ZELDpiTool::ScaleResult big;
    big.scale = 1.5;
    ZELDpiTool::applyScale(big);
    StandInMainWid main(0);
    main.show();
    auto *frame = new ZELBasePopupWid(QString(), &main);
    frame->showTitle(false);
    auto *content = new StandInContent;
    frame->setContent(content);
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult());

    QVERIFY(!frame->findChild<QWidget *>(QStringLiteral("widget_title"))->isVisible());
    QTRY_COMPARE(content->pos(), QPoint(7, 7)); // scaled(5) at 1.5
    auto *panel = frame->findChild<QWidget *>(QStringLiteral("widget_content"));
    QCOMPARE(panel->size(), content->size() + QSize(14, 14));
    QCOMPARE(panel->geometry().center(), frame->rect().center());
}

void TstPopupFrame::mainWidgetPointerFollowsTheWindow()
{
    QCOMPARE(getMainWidget(), nullptr);
    auto *main = new StandInMainWid(5);
    setMainWidget(main);
    QCOMPARE(getMainWidget(), main);
    auto *frame = new ZELBasePopupWid(QStringLiteral("标题"), nullptr);
    QCOMPARE(frame->parentWidget(), main);
    delete main;
    QCOMPARE(getMainWidget(), nullptr);
}

void TstPopupFrame::withoutAnyWindowTheFrameStandsAlone()
{
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("关于"), nullptr);
    frame->setContent(new StandInContent);
    QVERIFY(frame->isWindow());
    QVERIFY(frame->isVisible());
    QVERIFY(frame->windowFlags() & Qt::FramelessWindowHint);
    auto *panel = frame->findChild<QWidget *>(QStringLiteral("widget_content"));
    QTRY_COMPARE(frame->size(), panel->size());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(frame->pos(), QPoint(screen.x() + (screen.width() - frame->width()) / 2,
                                  screen.y() + (screen.height() - frame->height()) / 2));
    QVERIFY(testkit::saveScreen(frame, QStringLiteral("popupframe_alone")));

    QTest::mouseClick(closeButton(frame), Qt::LeftButton);
    QTRY_VERIFY(frame.isNull());
}

QTEST_MAIN(TstPopupFrame)
#include "tst_popupframe.moc"
