/* Interfaces of the core units that other units call. Each unit adds
   its own header here. */
#ifndef CORE_CORE_UNITS_H
#define CORE_CORE_UNITS_H

#include "core/param.h"
#include "core/eval.h"
#include "core/cont.h"
#include "core/struct.h"
#include "core/exn.h"
#include "core/salloc.h"
#include "core/error.h"
#include "core/fun.h"
#include "core/object.h"
#include "core/unit.h"
#include "core/synreg.h"
#include "core/thread.h"

#endif
