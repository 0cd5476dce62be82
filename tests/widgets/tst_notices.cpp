// The shell's notices as the user meets them: the developer-mode notice with
// its "不再提示" box, the camera and microphone notice, and the about notice.
#include "caboutwid.h"
#include "screens.h"
#include "skinresources.h"
#include "tempappfolder.h"
#include "urlcatcher.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldpitool.h"
#include "zeltipswid.h"
#include "zelvideoandaudiotipwid.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

namespace {

void setFactor(double factor)
{
    ZELDpiTool::ScaleResult result;
    result.scale = factor;
    ZELDpiTool::applyScale(result);
}

template<typename T>
T *child(QWidget *owner, const char *name)
{
    return owner->findChild<T *>(QString::fromLatin1(name));
}

ZELTipsWid *shownTips(QWidget *over)
{
    for (ZELBasePopupWid *frame : testkit::findPopups(over)) {
        if (auto *tips = qobject_cast<ZELTipsWid *>(frame->content()))
            return tips;
    }
    return nullptr;
}

// A translation of the notice's heading, as a catalogue would give it.
class HeadingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        const QString source = QString::fromUtf8(sourceText);
        if (qstrcmp(context, "CAboutWid") != 0 || !source.contains(kHeading))
            return QString();
        return QString(source).replace(kHeading, QStringLiteral("About the Qt library"));
    }
    static const QString kHeading;
};
const QString HeadingTranslator::kHeading = QStringLiteral("关于使用Qt库及遵循LGPL协议的声明");

// Where the link to href shows in the text box's viewport, scrolled into view.
QPoint linkPoint(QTextEdit *text, const QString &href)
{
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(text->document());
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            text->setTextCursor(cursor);
            text->ensureCursorVisible();
            return text->cursorRect(cursor).center();
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class TstNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void developerModeNoticeByKind_data();
    void developerModeNoticeByKind();
    void noMoreTipsIsStoredForTheAccount_data();
    void noMoreTipsIsStoredForTheAccount();
    void cameraNoticeWidthFollowsOnlyItsMargin_data();
    void cameraNoticeWidthFollowsOnlyItsMargin();
    void cameraNoticeClosesWithItsButton();
    void aboutNoticeNamesTheQtInUse();
    void aboutNoticeIsNarrowedInANarrowWindow();
    void aboutNoticeFollowsAWindowShrunkUnderIt();
    void aboutNoticeStaysInsideALowWindow_data();
    void aboutNoticeStaysInsideALowWindow();
    void aboutLinksOpenOnlyWebAddresses_data();
    void aboutLinksOpenOnlyWebAddresses();
    void aboutLinkWithoutBrowserSaysSo();
    void aboutLinkChosenByKeyboardOpensTheSameWay_data();
    void aboutLinkChosenByKeyboardOpensTheSameWay();
    void aboutNoticeIsTranslatable();

private:
    CAboutWid *showAbout();

    testkit::TempAppFolder m_folder;
    QWidget *m_main = nullptr;
};

void TstNotices::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(testkit::linkResourcesInto(m_folder.workingDir()));
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initUserConfig(QStringLiteral("tester@example.com"));
    testkit::useProgramStyle();
}

void TstNotices::init()
{
    m_main = new QWidget;
    m_main->resize(1000, 700);
    m_main->show();
    setMainWidget(m_main);
}

void TstNotices::cleanup()
{
    testkit::discardPopups();
    delete m_main;
    setFactor(1.0);
}

void TstNotices::developerModeNoticeByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("marker"); // empty: no message
    QTest::newRow("switched off") << 0 << "开发者模式关闭操作成功";
    QTest::newRow("switched on") << 1 << "开发者模式开启操作成功";
    QTest::newRow("other kind") << 2 << "";
}

void TstNotices::developerModeNoticeByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, marker);

    ZELTipsWid::showTips(kind);
    ZELTipsWid *tips = shownTips(m_main);
    QVERIFY(tips);
    const QString text = child<QLabel>(tips, "label_content")->text();
    QCOMPARE(text, ZELTipsWid::tipText(kind));
    QCOMPARE(text.isEmpty(), marker.isEmpty());
    if (!marker.isEmpty())
        QVERIFY(text.startsWith(marker) && text.endsWith(QStringLiteral("完成后重启云手机生效；详情请查看云手机中设备大师或云手机界面的应用明细中查看。")));
    QCOMPARE(child<QLabel>(tips, "label_title")->text(), QStringLiteral("提示"));
    QCOMPARE(child<QPushButton>(tips, "pushButton")->text(), QStringLiteral("确定"));
    QCOMPARE(child<QCheckBox>(tips, "checkBox")->text(), QStringLiteral("不再提示"));
    QCOMPARE(tips->width(), 420);
    // Untitled: the button is the only way out.
    ZELBasePopupWid *frame = testkit::findPopups(m_main).value(0);
    QVERIFY(!child<QWidget>(frame, "widget_title")->isVisible());
    if (kind == 1)
        QVERIFY(testkit::saveScreen(m_main, QStringLiteral("tips_developer_mode")));
}

void TstNotices::noMoreTipsIsStoredForTheAccount_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("stored");
    QTest::newRow("left unticked") << false << true;
    QTest::newRow("ticked") << true << false;
}

void TstNotices::noMoreTipsIsStoredForTheAccount()
{
    QFETCH(bool, ticked);
    QFETCH(bool, stored);

    ZELConfig::instance()->setNeedTipForRoot(!stored);
    ZELTipsWid::showTips(0);
    QPointer<ZELTipsWid> tips = shownTips(m_main);
    QVERIFY(tips);
    if (ticked)
        QTest::mouseClick(child<QCheckBox>(tips, "checkBox"), Qt::LeftButton, {}, QPoint(4, 8));
    QCOMPARE(child<QCheckBox>(tips, "checkBox")->isChecked(), ticked);
    QTest::mouseClick(child<QPushButton>(tips, "pushButton"), Qt::LeftButton);

    QCOMPARE(ZELConfig::instance()->isNeedTipsForRootChange(), stored);
    const QSettings file(ZELConfig::accountFilePath(QStringLiteral("tester@example.com")), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("isNeedTipForChangeRoot")).toBool(), stored);
    QTRY_VERIFY(tips.isNull());
    QVERIFY(testkit::findPopups(m_main).isEmpty());
}

void TstNotices::cameraNoticeWidthFollowsOnlyItsMargin_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("width");
    QTest::newRow("1.0") << 1.0 << 320;
    QTest::newRow("1.5") << 1.5 << 330;
}

void TstNotices::cameraNoticeWidthFollowsOnlyItsMargin()
{
    QFETCH(double, factor);
    QFETCH(int, width);

    setFactor(factor);
    auto *frame = new ZELBasePopupWid(QString(), m_main);
    auto *notice = new ZELVideoAndAudioTipWid(nullptr);
    frame->setContent(notice);
    QCOMPARE(notice->width(), width);

    auto *tips = child<QLabel>(notice, "label_tips");
    auto *picture = child<QLabel>(notice, "label_img");
    auto *button = child<QPushButton>(notice, "pushButton_ok");
    QCOMPARE(tips->text(), QStringLiteral("麦克风、摄像头可以使用Android手机扫码下载外部APP连接使用；或联系在线客服咨询。"));
    QVERIFY(tips->wordWrap());
    QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(button->text(), QStringLiteral("我知道了"));
    QCOMPARE(button->height(), scaled(30));
    // The text wraps inside the width; the picture and the button are centred below it.
    const auto inNotice = [notice](QWidget *w) { return QRect(w->mapTo(notice, QPoint(0, 0)), w->size()); };
    QTRY_VERIFY(testkit::showsWholeText(tips));
    QVERIFY(inNotice(tips).right() < notice->width());
    QVERIFY(picture->y() > inNotice(tips).bottom());
    QTRY_COMPARE(picture->size(), picture->pixmap(Qt::ReturnByValue).size());
    QVERIFY(qAbs(picture->geometry().center().x() - notice->width() / 2) <= 1);
    QVERIFY(qAbs(button->geometry().center().x() - notice->width() / 2) <= 1);
    QVERIFY(button->styleSheet().contains(QStringLiteral("padding-left:%1px;").arg(scaled(12))));
    QVERIFY(testkit::saveScreen(m_main, QStringLiteral("camera_notice_%1").arg(factor == 1.0 ? "100" : "150")));
}

void TstNotices::cameraNoticeClosesWithItsButton()
{
    for (const char *way : {"pushButton_ok", "pushButton_close"}) {
        QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QString(), m_main);
        QPointer<ZELVideoAndAudioTipWid> notice = new ZELVideoAndAudioTipWid(nullptr);
        frame->setContent(notice);
        QSignalSpy closed(notice.data(), &ZELBasePopContentWid::sigClose);
        QTest::mouseClick(child<QPushButton>(frame, way), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(frame.isNull());
        QVERIFY(notice.isNull());
    }
}

void TstNotices::aboutNoticeNamesTheQtInUse()
{
    setFactor(0.75);
    auto *frame = new ZELBasePopupWid(QStringLiteral("关于"), m_main);
    auto *about = new CAboutWid(nullptr);
    frame->setContent(about);
    QVERIFY(about->minimumWidth() >= 862);
    QVERIFY(about->minimumHeight() >= 500);

    auto *text = child<QTextEdit>(about, "textEdit");
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QString notice = text->toPlainText();
    QVERIFY(notice.contains(QStringLiteral("关于使用Qt库及遵循LGPL协议的声明")));
    QVERIFY(notice.contains(QString::fromLatin1(qVersion())));
    for (const char *module : {"Qt Core", "Qt GUI", "Qt Widgets", "Qt Network", "Qt WebChannel", "Qt WebEngine"})
        QVERIFY2(notice.contains(QString::fromLatin1(module)), module);
    const QString version = QString::fromLatin1(qVersion());
    QVERIFY(notice.contains(QStringLiteral("https://download.qt.io/archive/qt/%1/%2/submodules/")
                                .arg(version.section(QLatin1Char('.'), 0, 1), version)));
    // The licence texts' addresses can be read, not only followed.
    for (const char *address : {"https://www.gnu.org/licenses/lgpl-3.0.html",
                                "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html",
                                "https://www.gnu.org/licenses/gpl-3.0.html",
                                "https://www.gnu.org/licenses/old-licenses/gpl-2.0.html"})
        QVERIFY2(notice.contains(QString::fromLatin1(address)), address);
    QVERIFY(testkit::saveScreen(m_main, QStringLiteral("about")));
}

void TstNotices::aboutNoticeIsNarrowedInANarrowWindow()
{
    QWidget narrow;
    narrow.resize(700, 600);
    narrow.show();
    auto *frame = new ZELBasePopupWid(QStringLiteral("关于"), &narrow);
    auto *about = new CAboutWid(nullptr);
    frame->setContent(about);
    QCOMPARE(about->width(), 660);
}

// The window shrunk under the open notice narrows the notice with it, so its
// text and scroll bar stay inside; widened again, the notice is as wide as
// before.
void TstNotices::aboutNoticeFollowsAWindowShrunkUnderIt()
{
    QCOMPARE(m_main->width(), 1000);
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("关于"), m_main);
    auto *about = new CAboutWid(nullptr);
    frame->setContent(about);
    QTRY_COMPARE(about->width(), 862);
    auto *panel = child<QWidget>(frame, "widget_content");

    m_main->resize(760, 700);
    QTRY_COMPARE(frame->width(), 760);
    QCOMPARE(about->width(), 720);
    // Laid out as if opened in that window: centred, room on either side.
    QTRY_COMPARE(panel->width(), 720);
    QTRY_COMPARE(panel->x(), 20);
    auto *text = child<QTextEdit>(about, "textEdit");
    QScrollBar *bar = text->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    const QRect textInFrame(text->mapTo(frame.data(), QPoint(0, 0)), text->size());
    QVERIFY(textInFrame.left() >= 0 && textInFrame.right() < frame->width());
    const QRect barInFrame(bar->mapTo(frame.data(), QPoint(0, 0)), bar->size());
    QVERIFY(barInFrame.left() > textInFrame.left() && barInFrame.right() < frame->width());
    QVERIFY(testkit::saveScreen(m_main, QStringLiteral("about_shrunk")));

    m_main->resize(1000, 700);
    QTRY_COMPARE(frame->width(), 1000);
    QTRY_COMPARE(about->width(), 862);
    QTRY_COMPARE(panel->width(), 862);
    QCOMPARE(panel->x(), (1000 - 862) / 2);
    QCOMPARE(about->maximumWidth(), QWIDGETSIZE_MAX);
    QVERIFY(about->minimumWidth() >= 862);
}

void TstNotices::aboutNoticeStaysInsideALowWindow_data()
{
    QTest::addColumn<bool>("lowFromTheStart");
    QTest::newRow("opened in a low window") << true;
    QTest::newRow("window lowered under it") << false;
}

// In a window lower than the notice the panel keeps inside the window and
// the text scrolls: its last line can be brought into view. Given its height
// back, the notice is as tall as before.
void TstNotices::aboutNoticeStaysInsideALowWindow()
{
    QFETCH(bool, lowFromTheStart);
    m_main->resize(1000, lowFromTheStart ? 480 : 700);
    QPointer<ZELBasePopupWid> frame = new ZELBasePopupWid(QStringLiteral("关于"), m_main);
    auto *about = new CAboutWid(nullptr);
    frame->setContent(about);
    auto *panel = child<QWidget>(frame, "widget_content");
    const int tall = CAboutWid(nullptr).minimumHeight();
    QVERIFY(tall >= 500);
    if (!lowFromTheStart) {
        QTRY_COMPARE(about->height(), tall);
        m_main->resize(1000, 480);
    }
    QTRY_COMPARE(frame->height(), 480);
    const auto inWindow = [this](QWidget *w, const QRect &rect) {
        return QRect(w->mapTo(m_main, rect.topLeft()), rect.size());
    };
    QTRY_COMPARE(panel->height(), 480 - 40);
    QVERIFY(m_main->rect().contains(inWindow(panel, panel->rect())));

    auto *text = child<QTextEdit>(about, "textEdit");
    QTRY_VERIFY(text->verticalScrollBar()->isVisible());
    text->moveCursor(QTextCursor::End);
    text->ensureCursorVisible();
    const QRect lastLine = inWindow(text->viewport(), text->cursorRect());
    QVERIFY2(m_main->rect().contains(lastLine),
             qPrintable(QStringLiteral("last line at %1,%2 %3x%4")
                            .arg(lastLine.x()).arg(lastLine.y()).arg(lastLine.width()).arg(lastLine.height())));
    QVERIFY(m_main->rect().contains(inWindow(text->viewport(), text->viewport()->rect())));
    if (lowFromTheStart)
        QVERIFY(testkit::saveScreen(m_main, QStringLiteral("about_low_window")));

    m_main->resize(1000, 700);
    QTRY_COMPARE(about->height(), tall);
    QCOMPARE(about->minimumHeight(), tall);
    QCOMPARE(about->maximumHeight(), QWIDGETSIZE_MAX);
    QTRY_COMPARE(panel->height(), tall + 40);
}

CAboutWid *TstNotices::showAbout()
{
    auto *frame = new ZELBasePopupWid(QStringLiteral("关于"), m_main);
    auto *about = new CAboutWid(nullptr);
    frame->setContent(about);
    return about;
}

void TstNotices::aboutLinksOpenOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("inNotice"); // else put in the text box as a translation might bring it
    QTest::addColumn<bool>("opened");
    QTest::newRow("LGPL 3.0") << "https://www.gnu.org/licenses/lgpl-3.0.html" << true << true;
    QTest::newRow("LGPL 2.1") << "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html" << true << true;
    QTest::newRow("GPL 3.0") << "https://www.gnu.org/licenses/gpl-3.0.html" << true << true;
    QTest::newRow("GPL 2.0") << "https://www.gnu.org/licenses/old-licenses/gpl-2.0.html" << true << true;
    QTest::newRow("Qt licensing") << "https://www.qt.io/licensing/" << true << true;
    QTest::newRow("plain http") << "http://www.example.com/licence.html" << false << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false << false;
    QTest::newRow("script") << "javascript:alert(1)" << false << false;
    QTest::newRow("mail") << "mailto:someone@example.com" << false << false;
    QTest::newRow("relative") << "licence.html" << false << false;
}

void TstNotices::aboutLinksOpenOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, inNotice);
    QFETCH(bool, opened);
    testkit::UrlCatcher browser;
    CAboutWid *about = showAbout();
    auto *text = child<QTextEdit>(about, "textEdit");
    if (!inNotice)
        text->setHtml(QStringLiteral("<p><a href=\"%1\">%1</a></p>").arg(address.toHtmlEscaped()));
    QVERIFY(QTest::qWaitForWindowExposed(m_main));

    const QPoint at = linkPoint(text, address);
    QCOMPARE(text->anchorAt(at), address);
    if (QByteArray(QTest::currentDataTag()) == "LGPL 3.0")
        QVERIFY(testkit::saveScreen(m_main, QStringLiteral("about_licences")));
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    QCOMPARE(browser.opened, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    // The notice stays as it was: a link never replaces it.
    QVERIFY(text->toPlainText().contains(address));
    QVERIFY(testkit::toastTexts().isEmpty());
}

void TstNotices::aboutLinkWithoutBrowserSaysSo()
{
    testkit::UrlCatcher browser;
    // A handler the desktop cannot call: opening fails as it does where no
    // browser is set up.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "noSuchHandler");
    CAboutWid *about = showAbout();
    auto *text = child<QTextEdit>(about, "textEdit");
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    const QString address = QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html");
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, linkPoint(text, address));
    QTRY_COMPARE(testkit::toastTexts(), QStringList{QStringLiteral("无法打开浏览器，请检查系统默认浏览器后重试")});
    QVERIFY(browser.opened.isEmpty());
}

// Tab moves through the links of the notice and Return follows one: the same
// door as a click, web addresses only.
void TstNotices::aboutLinkChosenByKeyboardOpensTheSameWay_data()
{
    QTest::addColumn<QString>("html"); // empty: the notice itself
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::newRow("first licence")
        << QString() << QList<QUrl>{QUrl(QStringLiteral("https://www.gnu.org/licenses/lgpl-3.0.html"))};
    QTest::newRow("local file") << QStringLiteral("<p><a href=\"file:///etc/passwd\">file:///etc/passwd</a></p>")
                                << QList<QUrl>{};
}

void TstNotices::aboutLinkChosenByKeyboardOpensTheSameWay()
{
    QFETCH(QString, html);
    QFETCH(QList<QUrl>, opened);
    testkit::UrlCatcher browser;
    CAboutWid *about = showAbout();
    auto *text = child<QTextEdit>(about, "textEdit");
    if (!html.isEmpty())
        text->setHtml(html);
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    const QString before = text->toPlainText();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Tab);
    QVERIFY(text->textCursor().hasSelection());
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(browser.opened, opened);
    QCOMPARE(text->toPlainText(), before);
    QVERIFY(testkit::toastTexts().isEmpty());
}

void TstNotices::aboutNoticeIsTranslatable()
{
    HeadingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    CAboutWid *about = showAbout();
    const QString notice = child<QTextEdit>(about, "textEdit")->toPlainText();
    QVERIFY(notice.startsWith(QStringLiteral("About the Qt library")));
    QVERIFY(!notice.contains(HeadingTranslator::kHeading));
    // The translated notice still names the Qt in use and its addresses.
    QVERIFY(notice.contains(QString::fromLatin1(qVersion())));
    QVERIFY(notice.contains(QStringLiteral("https://www.gnu.org/licenses/lgpl-3.0.html")));
}

QTEST_MAIN(TstNotices)
#include "tst_notices.moc"
