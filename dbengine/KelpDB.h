#pragma once
// The table database engine: file format, file access, table I/O, filters,
// datasets, databases and sessions. Each part lives in its own library
// (coding/, format/, file/, table/, filter/, rebuild/, dataset/, lowest
// first); this header brings the public ones together.
#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/dataset/KelpBlobStream.h"
#include "dbengine/dataset/KelpDBLogin.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpSession.h"
#include "dbengine/dataset/KelpTable.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/file/KelpDBStream.h"
#include "dbengine/filter/FilterParser.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/format/KelpDBSlots.h"
#include "dbengine/rebuild/KelpDBRebuild.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"
