/* Interfaces of the core units that other units call. Each unit adds
   its own header here. */
#ifndef CORE_CORE_UNITS_H
#define CORE_CORE_UNITS_H

#include "core/parameter.h"
#include "core/eval.h"
#include "core/continuation.h"
#include "core/structure.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/error.h"
#include "core/procedure.h"
#include "core/object.h"
#include "core/unit.h"
#include "core/marshal.h"
#include "core/thread.h"
#include "core/macro_blocks.h"
#include "core/repl.h"

#endif
