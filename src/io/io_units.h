/* Interfaces of the io units that other units call. Each unit adds
   its own header here. */
#ifndef IO_IO_UNITS_H
#define IO_IO_UNITS_H

#include "io/port.h"
#include "io/read.h"
#include "io/graph.h"
#include "io/print.h"
#include "io/files.h"
#include "io/dynext.h"
#include "io/cfmt.h"
#include "io/tport.h"
#include "io/subproc.h"
#include "io/tcp.h"

#endif
