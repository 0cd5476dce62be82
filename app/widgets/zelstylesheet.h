// The style sheets and colours the program's widgets share. Sizes go through
// scaled() on every call, so a sheet built before the scale is known carries
// design sizes.
#pragma once

#include <QString>

// 0 primary blue, 1 lighter blue, 2 light grey, 3 very light grey, 4 gold,
// 5 pale yellow, 6 green, 7 pale green; any other index white.
QString colorByIndex(int index);
QString textColor();
QString borderColor();
QString disabledTextColor();

// The white bordered push button, with its hover and disabled looks.
QString pushButtonStyleSheet();
// The same look for the buttons a selector picks ("QPushButton#name").
QString borderedButtonStyleSheet(const QString &selector);
// Check box indicators drawn from the images under source/skin/public/.
QString checkBoxStyleSheet();
// The indicator rules alone, for check boxes with a font size of their own.
QString checkBoxIndicatorStyleSheet();
QString menuStyleSheet();
// The filled primary-blue button named objectName, with its hover look;
// fontSize and horizontal padding in design pixels.
QString filledButtonStyleSheet(const QString &objectName, int fontSize, int padding);
// The borderless blue text button named objectName (a notice bar's "重试"),
// with its hover colour; fontSize in design pixels.
QString textButtonStyleSheet(const QString &objectName, int fontSize);
// The vertical scroll bar; it has no scaled sizes.
QString scrollBarStyleSheet();
// The application's own sheet: every menu, check box and vertical scroll bar
// of the program looks alike.
QString applicationStyleSheet();
