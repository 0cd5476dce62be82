// The bridge object a local page reaches on the web channel as "nativeObj".
// Pages read the base information in comInfo and ask to be closed; the host
// asks the page through onPageClose before it closes it.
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

    // Whether anything (the page, through the web channel) listens for onPageClose.
    bool hasPageCloseListener() const;

signals:
    void sigClose();
    void onPageClose();
    void baseInfoChanged();
    void sigFunctionClicked(int action, QString strData);

public slots:
    void onJsClose();
};
