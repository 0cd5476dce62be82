// The stand-in for Baidu's cloud-phone SDK: everything a client includes.
#pragma once

#include "datasource.h"
#include "keyboard.h"
#include "ondisplaysizechangedlistener.h"
#include "swdatasource.h"
#include "swdatasourcelistener.h"
#include "swplayer.h"
#include "swruntime.h"
#include "touchinput.h"
#include "videodisplay.h"
#include "videodisplaywinbase.h"
