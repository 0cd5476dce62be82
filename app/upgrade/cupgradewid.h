// The upgrade popup: downloads the new installer with its signature, shows the
// progress, then offers to start it or reports the failure. The installer is
// started only after it verified against the publisher's key; a refused or
// failed start shows the failure page instead of quitting as if upgraded.
#pragma once

#include "zelbasewid.h"

#include <QByteArray>
#include <QString>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class DownLoadFileHttps;

class CUpgradeWid : public ZELBasePopContentWid
{
    Q_OBJECT

public:
    explicit CUpgradeWid(QWidget *parent = nullptr);

    // Builds the popup over the main window, starts the download and shows it.
    // type 1 is a forced upgrade; any other value an optional one.
    static CUpgradeWid *showUpgrade(QString url, int type);

    void startDownload(QString url, int type);

signals:
    void sigStartInstall();
    void sigExit();

private slots:
    void sltUpdateProgress(qlonglong bytesRead, qlonglong totalBytes, double progress);
    void sltFinish(bool bsucc, QString filePath);
    void on_pushButton_install_clicked();
    void on_pushButton_open_clicked();
    void on_pushButton_continue_clicked();
    void on_pushButton_exit_clicked();

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void buildForm();
    void showSuccess();
    void showFailure(const QString &text);
    void showResult(const QString &icon, const QString &title, const QString &text);

    QVBoxLayout *verticalLayout_6 = nullptr;
    QWidget *widget_upgradebg = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *page_result = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_img = nullptr;
    QLabel *label_tips = nullptr;
    QLabel *label_status = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButton_install = nullptr;
    QPushButton *pushButton_open = nullptr;
    QPushButton *pushButton_continue = nullptr;
    QPushButton *pushButton_exit = nullptr;
    QWidget *page_download = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *label_download = nullptr;

    DownLoadFileHttps *m_download = nullptr;
    QString m_installerPath;
    QByteArray m_signature;
    int m_type = 0;
};
