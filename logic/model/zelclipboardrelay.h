// Passes on the texts that phones copy to their clipboard, to be put into the
// desktop clipboard. It lives in the GUI thread because it compares with the
// desktop clipboard, which only that thread may read; a text is passed on
// again only when the desktop clipboard no longer holds it, so a text that went
// from the desktop to a phone does not come straight back.
#pragma once

#include "zellogic_global.h"

#include <QObject>
#include <QString>

class ZELLOGIC_EXPORT ZELClipboardRelay : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELClipboardRelay)

public:
    explicit ZELClipboardRelay(QObject *parent = nullptr);

    // A phone copied text; call it on the GUI thread.
    void relay(const QString &text);

    // The desktop clipboard's text; empty without a GUI application. GUI thread only.
    static QString clipboardText();

signals:
    void sigCopyToClipBoard(QString text);

private:
    QString m_remembered;
};
