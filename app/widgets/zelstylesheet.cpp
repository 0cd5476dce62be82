#include "zelstylesheet.h"

#include "zeldpitool.h"

#include <QStringList>

QString colorByIndex(int index)
{
    static const char *const colours[] = {"#3A7BFD", "#4096ff", "#d9d9d9", "#F5F5F5",
                                          "#FFD700", "#F1F1D2", "#00FF00", "#98FB98"};
    if (index < 0 || index >= int(sizeof(colours) / sizeof(colours[0])))
        return QStringLiteral("#FFFFFF");
    return QString::fromLatin1(colours[index]);
}

QString textColor()
{
    return QStringLiteral("#1D1D1D");
}

QString borderColor()
{
    return QStringLiteral("#d9d9d9");
}

// Disabled button text: the light grey of the borders, so a disabled button
// looks faint beside the usable ones.
QString disabledTextColor()
{
    return colorByIndex(2);
}

QString pushButtonStyleSheet()
{
    return borderedButtonStyleSheet(QStringLiteral("QPushButton"));
}

QString borderedButtonStyleSheet(const QString &selector)
{
    const QString normal = QStringLiteral(
        "%1{padding-left:%2px;padding-right:%3px;font-size:%4px;background-color:white;"
        "border:%5px solid %6;border-radius:%7px;color:%8;}")
        .arg(selector).arg(scaled(10)).arg(scaled(10)).arg(scaled(14)).arg(scaled(1))
        .arg(borderColor()).arg(scaled(4)).arg(textColor());
    const QString hover = QStringLiteral(
        "%1:hover{font-size:%2px;background-color:%3;border:%4px solid %5;border-radius:%6px;color:%7;}")
        .arg(selector).arg(scaled(14)).arg(QStringLiteral("#FFFFFF")).arg(scaled(1))
        .arg(colorByIndex(0)).arg(scaled(4)).arg(colorByIndex(0));
    const QString disabled = QStringLiteral(
        "%1:disabled{font-size:%2px;background-color:%3;border:%4px solid %5;border-radius:%6px;color:%7;}")
        .arg(selector).arg(scaled(14)).arg(colorByIndex(3)).arg(scaled(1))
        .arg(borderColor()).arg(scaled(4)).arg(disabledTextColor());
    return normal + hover + disabled;
}

QString checkBoxIndicatorStyleSheet()
{
    static const char *const states[][2] = {
        {"unchecked", "unChecked.png"},
        {"unchecked:hover", "unChecked_hover.png"},
        {"checked", "checked.png"},
        {"checked:hover", "checked_hover.png"},
        {"indeterminate", "partiallyChecked.png"},
        {"indeterminate:hover", "partiallyChecked_hover.png"},
    };
    QString sheet = QStringLiteral("QCheckBox::indicator{width:%1px;height:%2px;}")
                        .arg(scaled(16)).arg(scaled(16));
    for (const auto &state : states) {
        sheet += QStringLiteral("QCheckBox::indicator:%1{border-image:url(source/skin/public/%2);}")
                     .arg(QString::fromLatin1(state[0])).arg(QString::fromLatin1(state[1]));
    }
    return sheet;
}

QString checkBoxStyleSheet()
{
    return checkBoxIndicatorStyleSheet() + QStringLiteral("QCheckBox{font-size:%1px;}").arg(scaled(14));
}

QString textButtonStyleSheet(const QString &objectName, int fontSize)
{
    return QStringLiteral("QPushButton#%1{background:transparent;border:none;font-size:%2px;color:%3;}"
                          "QPushButton#%1:hover{color:%4;}")
        .arg(objectName)
        .arg(scaled(fontSize))
        .arg(colorByIndex(0), colorByIndex(1));
}

QString filledButtonStyleSheet(const QString &objectName, int fontSize, int padding)
{
    const QString white = QStringLiteral("#FFFFFF");
    return QStringLiteral("QPushButton#%1{font-size:%2px;background-color:%3;border:none;border-radius:%4px;"
                          "color:%5;padding-left:%6px;padding-right:%7px;}")
               .arg(objectName).arg(scaled(fontSize)).arg(colorByIndex(0)).arg(scaled(4))
               .arg(white).arg(scaled(padding)).arg(scaled(padding))
           + QStringLiteral("QPushButton#%1:hover{font-size:%2px;background-color:%3;border:none;"
                            "border-radius:%4px;color:%5;}")
                 .arg(objectName).arg(scaled(fontSize)).arg(colorByIndex(1)).arg(scaled(4)).arg(white);
}

QString menuStyleSheet()
{
    return QStringLiteral("QMenu{background-color:white;border-radius:5px;padding:%1px;border: 2px solid #F7F7F7;}")
               .arg(scaled(6))
           + QStringLiteral("QMenu::item{height:%1px;background-color:white;color:#353535;font-size:%2px;padding:%3px;}")
                 .arg(scaled(20)).arg(scaled(12)).arg(scaled(6))
           + QStringLiteral("QMenu::item:selected{background-color:#f1f1f1;border-radius:5px;}");
}

QString scrollBarStyleSheet()
{
    return QStringLiteral(
        "QScrollBar:vertical{width:10px;border-style:flat;border-radius: 5px;border:0px;background: rgb(229, 229, 229);}"
        "QScrollBar::handle:vertical{background: rgba(126,126,126,0.50);width:10px;border-radius: 5px;min-height:90px;border-style:flat;}"
        "QScrollBar::handle:vertical::hover{background: rgba(85,85,85,0.90);border-radius: 5px;width:15px;}"
        "QScrollBar::sub-page:vertical{background: rgb(229, 229, 229); border-style:flat; }"
        "QScrollBar::add-page:vertical{background: rgb(229, 229, 229);border-style:flat;}"
        "QScrollBar::add-line:vertical{background: rgb(229, 229, 229);}"
        "QScrollBar::sub-line:vertical{background: rgb(229, 229, 229);}");
}

QString applicationStyleSheet()
{
    return menuStyleSheet() + checkBoxStyleSheet() + scrollBarStyleSheet();
}
