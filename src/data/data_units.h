/* Interfaces of the data units that other units call. Each unit adds
   its own header here. */
#ifndef DATA_DATA_UNITS_H
#define DATA_DATA_UNITS_H

#include "data/string.h"

#include "data/list.h"
#include "data/hash.h"
#include "data/number.h"
#include "data/regexp.h"

#endif
