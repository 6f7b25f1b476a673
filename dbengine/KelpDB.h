#pragma once
// The table database engine: file format, file access, table I/O, datasets,
// databases and sessions.
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/dataset/KelpBlobStream.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/dataset/KelpDBLogin.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/format/KelpDBSlots.h"
#include "dbengine/file/KelpDBStream.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpSession.h"
#include "dbengine/dataset/KelpTable.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"
