// gxtools.h -- umbrella header of the gxtools library for its programs.
#ifndef GXTOOLS_H
#define GXTOOLS_H

#include "gxprintf.h"
#include "gxexception.h"

#endif
