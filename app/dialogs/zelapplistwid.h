// The popup content in which the user names one app, by its Android package
// name, for a batch launch, stop or uninstall on the operated phones. It
// offers the names the account used last and remembers each confirmed one.
//
// The device page opens it from its batch menu (actions 27, 28, 29) with its
// own API caller:
//     ZELAppListWid::showAppChooser(action, m_logicDevice);
// On OK the chooser checks that phones are still operated, remembers the
// name and sends the launch, stop or uninstall through that caller, whose
// sigBatchOperate the page already answers with its toast. sigFunciton then
// only reports the choice; it must not send the request a second time. With
// that caller gone (its page with it) OK says the request cannot go and
// remembers, reports and sends nothing.
#pragma once

#include "zelbasewid.h"

#include <QPointer>
#include <QScopedPointer>
#include <QString>

class ZELLogicDevice;

class ZELAppListWid : public ZELBasePopContentWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELAppListWid)

public:
    enum Action { ActionBatchStartApp = 27, ActionBatchStopApp = 28, ActionBatchUninstallApp = 29 };

    // A chooser that only reports the name through sigFunciton.
    explicit ZELAppListWid(int action, QWidget *parent = nullptr);
    // A chooser that also sends the action for the chosen app through `caller`.
    ZELAppListWid(int action, ZELLogicDevice *caller, QWidget *parent = nullptr);
    ~ZELAppListWid() override;

    int action() const { return m_action; }

    // The popup title of an action; empty for any other code.
    static QString titleForAction(int action);
    // Opens a chooser for `action` in a popup frame over `parent` (null: the
    // main window); its OK sends the request through `caller`.
    static ZELAppListWid *showAppChooser(int action, ZELLogicDevice *caller, QWidget *parent = nullptr);
    // Launch (27), stop (28) or uninstall (29) `packageName` on the operated
    // phones through `caller`. Any other code sends nothing and gives false.
    static bool startBatchAppAction(ZELLogicDevice *caller, int action, const QString &packageName);

signals:
    // The action and the chosen package name; emitted by a valid OK before sigClose.
    void sigFunciton(int action, QString str);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    struct Form;

    void initConnect();
    void accept();

    QScopedPointer<Form> ui;
    const int m_action;
    const bool m_sends; // made with a caller to send through
    QPointer<ZELLogicDevice> m_caller;
};
