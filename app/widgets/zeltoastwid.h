// A small self-closing message: an icon for its kind and one line of text on
// a white rounded panel, centred over a widget for a few seconds, above every
// other window. It takes no input and needs no answer.
#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class ZELToastWid : public QWidget
{
    Q_OBJECT

public:
    enum ToastType { ToastSuccess = 0, ToastWarning = 1, ToastError = 2 };

    // Centres the toast over parent (placement only: the toast does not
    // follow or depend on it), shows it and deletes it after the given
    // seconds; a negative duration counts as 0. Without a parent the toast
    // goes to the middle of the primary screen.
    static void showToast(QWidget *parent, int type, QString text, int seconds);

    // Any kind other than success and error shows the warning icon.
    static QString iconPath(int type);

    ZELToastWid(int type, QString text);

    int type() const { return m_type; }
    QString text() const { return m_text; }

private:
    void buildForm();

    int m_type;
    QString m_text;

    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_bg = nullptr;
    QVBoxLayout *verticalLayout_bg = nullptr;
    QWidget *widget_content = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_icon = nullptr;
    QLabel *label_tips = nullptr;
};
