// The device page's form: its widget tree with the object names the page's
// slots are connected by (on_<object name>_<signal>) and its style sheets
// select on. Built in code in place of a designer file; the page runs setupUi
// once and then its own set-up steps.
#pragma once

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class ZELDeviceListWid;
class ZELPhoneGroupWid;

class ZELDeviceWidForm
{
public:
    // Builds the tree on page, sets the form texts, shows the group page and
    // connects the page's slots to its children by name.
    void setupUi(QWidget *page);
    // The form's texts, through the translation lookup of the page's class.
    void retranslateUi(QWidget *page);

    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_bg = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;

    // Left column: search bar above the group page or the search hits.
    QWidget *widget_left = nullptr;
    QVBoxLayout *verticalLayout_left = nullptr;
    QWidget *widget_serchTop = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QWidget *widget_serch = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QLineEdit *lineEdit_serch = nullptr;
    QPushButton *pushButton_serch = nullptr;
    QStackedWidget *stackedWidget_left = nullptr;

    QWidget *page_group = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QWidget *widget_operList = nullptr;
    QHBoxLayout *horizontalLayout_listOper = nullptr;
    QPushButton *pushButton_newGroup = nullptr;
    QPushButton *pushButton_refreshList = nullptr;
    QWidget *widget_checkall = nullptr;
    QHBoxLayout *horizontalLayout_9 = nullptr;
    QCheckBox *checkBox_checkall = nullptr;
    QWidget *widget_2 = nullptr;
    QVBoxLayout *verticalLayout_6 = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    ZELDeviceListWid *widget_list = nullptr;
    QWidget *widget_desc = nullptr;
    QHBoxLayout *horizontalLayout_8 = nullptr;
    QVBoxLayout *verticalLayout_8 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_normalPic = nullptr;
    QLabel *label_normal = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_bsqPic = nullptr;
    QLabel *label_bsq = nullptr;
    QVBoxLayout *verticalLayout_9 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_whPic = nullptr;
    QLabel *label_wh = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *label_sqPic = nullptr;
    QLabel *label_sq = nullptr;
    QWidget *widget_6 = nullptr;
    QVBoxLayout *verticalLayout_7 = nullptr;
    QLabel *label_cal = nullptr;

    QWidget *page_device = nullptr;
    QVBoxLayout *verticalLayout_page_device = nullptr;
    QScrollArea *scrollArea_3 = nullptr;
    QWidget *scrollAreaWidgetContents_3 = nullptr;
    QVBoxLayout *verticalLayout_10 = nullptr;
    QWidget *widget_device_serch = nullptr;
    QVBoxLayout *verticalLayout_11 = nullptr;

    // Middle strip: show and hide the left column.
    QWidget *widget_mid = nullptr;
    QVBoxLayout *verticalLayout_mid = nullptr;
    QWidget *widget_expand = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QPushButton *pushButton_expand = nullptr;
    QPushButton *pushButton_retract = nullptr;

    // Right column: tool bar, connection summary, view bar, card grid.
    QWidget *widget_right = nullptr;
    QVBoxLayout *verticalLayout_right = nullptr;
    QWidget *widget_operBatch = nullptr;
    QPushButton *pushButton_selectPhone = nullptr;
    QPushButton *pushButton_syncPhone = nullptr;
    QPushButton *pushButton_source = nullptr;
    QPushButton *pushButton_batch = nullptr;
    QPushButton *pushButton_restart = nullptr;
    QPushButton *pushButton_recover = nullptr;
    QPushButton *pushButton_move = nullptr;
    QPushButton *pushButton_openDev = nullptr;
    QPushButton *pushButton_closeDev = nullptr;
    QPushButton *pushButton_devDetail = nullptr;

    QWidget *widget_connectInfo = nullptr;
    QHBoxLayout *horizontalLayout_10 = nullptr;
    QLabel *label_connected = nullptr;
    QLabel *label_failed = nullptr;
    QLabel *label_connecting = nullptr;
    QPushButton *pushButton_retry = nullptr;

    QWidget *widget_operDevice = nullptr;
    QHBoxLayout *horizontalLayout_operDevice = nullptr;
    QLabel *label_calRight = nullptr;
    QHBoxLayout *horizontalLayout_sync = nullptr;
    QLabel *label_11 = nullptr;
    QPushButton *pushButton_sync = nullptr;
    QHBoxLayout *horizontalLayout_autoRefresh = nullptr;
    QLabel *label_12 = nullptr;
    QPushButton *pushButton_autoRefresh = nullptr;
    QLabel *label = nullptr;
    QWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout_12 = nullptr;
    QComboBox *comboBox_ratio = nullptr;
    QLabel *label_ratio = nullptr;
    QHBoxLayout *horizontalLayout_direct = nullptr;
    QLabel *label_13 = nullptr;
    QWidget *widget_direct = nullptr;
    QHBoxLayout *horizontalLayout_11 = nullptr;
    QPushButton *pushButton_v = nullptr;
    QPushButton *pushButton_h = nullptr;

    QScrollArea *scrollArea_2 = nullptr;
    QWidget *scrollAreaWidgetContents_2 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    ZELPhoneGroupWid *widget_devices = nullptr;
};
