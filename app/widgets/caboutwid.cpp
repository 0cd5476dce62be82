#include "caboutwid.h"

#include "zelexternalurl.h"
#include "zeltoastwid.h"

#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

namespace {

struct QtModule
{
    const char *name;
    const char *archive; // the source package that holds it
    bool webEngineRelease; // versioned with Qt WebEngine, not with Qt itself
};

// The modules the program links, and those Qt WebEngine loads for it.
const QtModule kModules[] = {
    {"Qt Core", "qtbase", false},
    {"Qt GUI", "qtbase", false},
    {"Qt Widgets", "qtbase", false},
    {"Qt Network", "qtbase", false},
    {"Qt WebChannel", "qtwebchannel", false},
    {"Qt WebEngine (Core, Widgets)", "qtwebengine", true},
    {"Qt Qml, Qt Quick", "qtdeclarative", false},
    {"Qt Positioning", "qtlocation", false},
};

QString moduleVersion(const QtModule &module)
{
    return QString::fromLatin1(module.webEngineRelease ? QTWEBENGINECORE_VERSION_STR : qVersion());
}

// The folder of Qt's archive that holds the source packages of a release.
QString sourceFolderUrl(const QString &version)
{
    return QStringLiteral("https://download.qt.io/archive/qt/%1/%2/submodules/")
        .arg(version.section(QLatin1Char('.'), 0, 1), version);
}

// A link that shows its own address, so it can be read and copied where no
// browser opens it.
QString addressLink(const QString &url)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:#3A7BFD;\">%2</a>").arg(url, url.toHtmlEscaped());
}

} // namespace

CAboutWid::CAboutWid(QWidget *parent)
    : ZELBasePopContentWid(parent)
{
    buildForm();
    initUi();
}

void CAboutWid::buildForm()
{
    setObjectName(QStringLiteral("CAboutWidClass"));
    setWindowTitle(QStringLiteral("CAboutWid"));
    resize(862, 478);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(20, 20, 20, 20);
    textEdit = new QTextBrowser(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setFrameShape(QFrame::NoFrame);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setReadOnly(true);
    // A clicked link leaves through the program's one door to the browser;
    // the notice itself never navigates.
    textEdit->setOpenLinks(false);
    textEdit->setOpenExternalLinks(false);
    connect(textEdit, &QTextBrowser::anchorClicked, this, &CAboutWid::openLink);
    verticalLayout->addWidget(textEdit);
    textEdit->setHtml(noticeHtml());
}

void CAboutWid::openLink(const QUrl &url)
{
    // Only web addresses are handed on; a good one that found no browser
    // is worth a word, or the click would seem to do nothing.
    if (!zelweb::openExternalUrl(url) && zelweb::isWebAddress(url))
        ZELToastWid::showToast(this, 2, zelweb::noBrowserText(), 3);
}

void CAboutWid::initUi()
{
    setMinimumSize(862, 500);
}

void CAboutWid::initStyle()
{
}

void CAboutWid::initSize()
{
}

QString CAboutWid::noticeHtml()
{
    const QString qtVersion = QString::fromLatin1(qVersion());
    const QString webEngineVersion = QString::fromLatin1(QTWEBENGINECORE_VERSION_STR);

    QStringList sources;
    for (const QtModule &module : kModules) {
        const QString version = moduleVersion(module);
        sources << tr("<li>%1 %2（源代码包 %3）：%4</li>")
                       .arg(QString::fromLatin1(module.name).toHtmlEscaped(), version,
                            QString::fromLatin1(module.archive), addressLink(sourceFolderUrl(version)));
    }

    return tr("<html><body style=\"font-family:'SimSun'; font-size:9pt;\">"
              "<h3 align=\"center\">关于使用Qt库及遵循LGPL协议的声明</h3>"
              "<p>本软件基于Qt库（Qt %1，Qt WebEngine %2）开发，并依据GNU宽通用公共许可证（LGPL）第3.0版"
              "（部分组件同时可依第2.1版）及GNU通用公共许可证（GPL）的条款使用Qt库。</p>"
              "<p><b>一、许可声明</b></p>"
              "<p>您有权获取并修改本软件所使用的Qt库的源代码，并可依据上述许可证的条款使用、复制和再分发修改后的版本。"
              "许可证全文：</p>"
              "<ul><li>LGPL 3.0：%3</li><li>LGPL 2.1：%4</li><li>GPL 3.0：%5</li><li>GPL 2.0：%6</li></ul>"
              "<p>本软件未对Qt库做任何限制性封装或私有修改，您可以用其他兼容版本的Qt库替换本软件所附带的Qt库。</p>"
              "<p><b>二、版权归属声明</b></p>"
              "<p>Qt库的版权归The Qt Company及其开发者所有，详见%7。</p>"
              "<p><b>三、无保修声明</b></p>"
              "<p>本软件及其包含的Qt库按“原样”提供，不附带任何明示或暗示的保证；"
              "对于因使用本软件或Qt库而产生的任何损失，本软件制作方与The Qt Company均不承担责任。</p>"
              "<p><b>四、获取源代码</b></p>"
              "<p>本软件所使用的Qt组件的源代码可从Qt官方网站获取（均按LGPLv3.0协议提供；"
              "Qt WebEngine所含的Chromium第三方组件另按其各自的许可证提供）：</p>"
              "<ul>%8</ul>"
              "<p>如无法通过上述地址获取，您可以联系在线客服，客服将在7个工作日内向您提供相应组件源代码的下载链接。</p>"
              "</body></html>")
        .arg(QString::fromLatin1(qVersion()), QString::fromLatin1(QTWEBENGINECORE_VERSION_STR),
             addressLink(QStringLiteral("https://www.gnu.org/licenses/lgpl-3.0.html")),
             addressLink(QStringLiteral("https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html")),
             addressLink(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html")),
             addressLink(QStringLiteral("https://www.gnu.org/licenses/old-licenses/gpl-2.0.html")),
             addressLink(QStringLiteral("https://www.qt.io/licensing/")), sources.join(QString()));
}
