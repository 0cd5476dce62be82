#include "zelclipboardrelay.h"

#include <QClipboard>
#include <QGuiApplication>

ZELClipboardRelay::ZELClipboardRelay(QObject *parent)
    : QObject(parent)
{
}

void ZELClipboardRelay::relay(const QString &text)
{
    const bool echo = text == m_remembered && clipboardText() == text;
    m_remembered = text;
    if (!echo)
        emit sigCopyToClipBoard(text);
}

QString ZELClipboardRelay::clipboardText()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    return QGuiApplication::clipboard()->text();
}
