// What a control object tells the one object that made and keeps it, beside
// the signals the views connect to. One pointer per control object instead of
// a connection per signal: the device model makes thousands of control objects
// when many phones are ticked at once, and their connections cost about three
// times what the objects themselves do.
//
// Called on whichever thread the control object reports from (an SDK thread,
// the control thread, or the caller's), right after the matching signal was
// emitted; the listener hands the news on to its own thread.
#pragma once

#include <QString>

class ZELPhoneControlBase;

class ZELControlListener
{
public:
    // sigConnected or sigConnectFailed was emitted.
    virtual void controlConnectionChanged(ZELPhoneControlBase *control) = 0;
    // sigStartIM (open) or sigStopIM was emitted.
    virtual void controlInputMethodChanged(ZELPhoneControlBase *control, bool open) = 0;
    // sigCopyToClipBoard was emitted with text.
    virtual void controlCopiedText(ZELPhoneControlBase *control, const QString &text) = 0;

protected:
    ~ZELControlListener() = default;
};
