// A small pop-up list of text entries, each with a key, from which the user
// picks one with a click: the device page offers the groups to move phones to
// with it. It scrolls, without visible bars, past its maximum height, and
// deletes itself once closed (by a choice or a click outside).
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

class CGroupMenuWid : public QWidget
{
    Q_OBJECT

public:
    explicit CGroupMenuWid(QWidget *parent = nullptr);

    // An entry with an empty key is shown but cannot be chosen.
    void addItem(QString text, QString key);
    // w is the widest text; the panel's margins and borders come on top.
    void setWidth(int w);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void sigSel(QString strText, QString strKey);

private:
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    int m_maxHeight = 0;
    int m_count = 0;
    QPointer<QLabel> m_pressed; // the entry a button went down on
};
