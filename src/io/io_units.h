/* Interfaces of the io units that other units call. Each unit adds
   its own header here. */
#ifndef IO_IO_UNITS_H
#define IO_IO_UNITS_H

#include "io/port.h"
#include "io/read.h"
#include "io/graph.h"
#include "io/print.h"
#include "io/files.h"
#include "io/extension.h"
#include "io/compiled_code.h"
#include "io/threaded_port.h"
#include "io/subprocess.h"
#include "io/tcp.h"

#endif
