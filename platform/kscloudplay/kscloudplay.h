// The stand-in for the maker's streaming SDK: everything a client includes.
#pragma once

#include "iksclouddatasource.h"
#include "iksclouddatasourcecallback.h"
#include "iksclouddisplay.h"
#include "iksclouddisplaycallback.h"
#include "ikscloudplayer.h"
#include "kscloudenv.h"
#include "kscprecords.h"
