#pragma once
// The table database engine: file format, file access, table I/O and helpers.
#include "dbengine/KelpDBFileIO.h"
#include "dbengine/KelpDBFormat.h"
#include "dbengine/KelpDBHelpers.h"
#include "dbengine/KelpDBPlacement.h"
#include "dbengine/KelpDBSlots.h"
#include "dbengine/KelpDBStream.h"
#include "dbengine/FieldBuffers.h"
#include "dbengine/KelpTableIO.h"
#include "dbengine/OptimBlobStream.h"
