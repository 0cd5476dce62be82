/*
 * Defines the abstract touch interface's virtual destructor out of line, in this file.
 */
#include "touchinput.h"

TouchInput::~TouchInput() = default;
