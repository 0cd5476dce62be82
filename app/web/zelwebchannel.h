// The bridge object a local page reaches on the web channel as "nativeObj".
// Pages read the base information in comInfo and ask to be closed; the host
// asks the page through onPageClose before it closes it, if the page now shown
// said it listens.
#pragma once

#include <QObject>
#include <QString>

class ZELWebChannel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString comInfo MEMBER comInfo NOTIFY baseInfoChanged)

public:
    explicit ZELWebChannel(QObject *parent = nullptr);

    QString comInfo; // {"businessSpace","channel","doMain"}, fixed when the bridge is made

    // Whether the page now shown listens for onPageClose: it said so through
    // onJsListenClose since the last forgetPageCloseListener, and the channel
    // carries the signal. The channel's connection alone cannot tell: it
    // connects to a signal once, for the first page that listens, and keeps
    // that connection for every page after it in the view.
    bool hasPageCloseListener() const;
    // Another page is on its way: it has not said it listens.
    void forgetPageCloseListener();

signals:
    void sigClose();
    void onPageClose();
    void baseInfoChanged();
    void sigFunctionClicked(int action, QString strData);

public slots:
    void onJsClose();
    // Called by the page once it has connected to onPageClose.
    void onJsListenClose();

private:
    bool m_pageListens = false;
};
