// The program's application object and its start-up and shut-down: runApp
// initialises the SDKs, the scale, the font, the configuration and the logic
// threads, logs in (or takes the saved login), shows the main window, runs the
// event loop and shuts everything down again in a fixed order.
#pragma once

#include <QApplication>

class ZELApplication : public QApplication
{
    Q_OBJECT

public:
    ZELApplication(int &argc, char **argv);
};

// The organisation and application names the settings folder is made of; set
// before anything reads a standard path, so the folder does not depend on how
// the program was started.
void setProgramNames();

// The event loop's exit code, or 0 when nobody logged in.
int runApp(ZELApplication &app);
void initApp(ZELApplication &app);
// Deletes the main window first (its grid workers read the models), then waits
// for the streams to be released, ends the logic threads and both SDKs.
void unInitApp(ZELApplication &app);
void initFont(ZELApplication &app);
