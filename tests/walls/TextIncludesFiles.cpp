// Compiled as platform_text, the lowest platform library: the file formats
// lie above it, so their headers are not found.
#include "platform/text/TextCodec.h"
#include "platform/files/IniFiles.h"
