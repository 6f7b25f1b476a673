#pragma once
// The table database engine: file format, file access, table I/O, datasets,
// databases and sessions.
#include "dbengine/FieldBuffers.h"
#include "dbengine/KDBDataSet.h"
#include "dbengine/KelpBlobStream.h"
#include "dbengine/KelpDBFileIO.h"
#include "dbengine/KelpDBFormat.h"
#include "dbengine/KelpDBHelpers.h"
#include "dbengine/KelpDBLogin.h"
#include "dbengine/KelpDBPlacement.h"
#include "dbengine/KelpDBSlots.h"
#include "dbengine/KelpDBStream.h"
#include "dbengine/KelpDatabase.h"
#include "dbengine/KelpSession.h"
#include "dbengine/KelpTable.h"
#include "dbengine/KelpTableIO.h"
#include "dbengine/OptimBlobStream.h"
