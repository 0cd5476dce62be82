// Forms built in code the way a designer form builds them: every child and
// layout carries the object name the form gives it (slots connect by name and
// style sheets select by it), and layouts start without margins or spacing
// until a widget's size step sets them.
#pragma once

#include <QBoxLayout>
#include <QLatin1String>
#include <QWidget>

namespace ZELForm {

// A named child of parent, appended to `into` when given.
template <typename Widget>
Widget *child(QWidget *parent, const char *name, QBoxLayout *into = nullptr, int stretch = 0)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    if (into)
        into->addWidget(widget, stretch);
    return widget;
}

// A named layout on `on`, or one to nest into another layout when `on` is null.
template <typename Layout>
Layout *box(QWidget *on, const char *name)
{
    auto *box = on ? new Layout(on) : new Layout;
    box->setObjectName(QLatin1String(name));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

} // namespace ZELForm
