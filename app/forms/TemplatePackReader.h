#pragma once
// The pack reader as the main window's BackupFile1 is set up: every entry
// restored, no stored paths, its questions and errors through the prompt
// port and the user interface's events run after every chunk.
namespace quillo {

class TBackupFile;

void WireTemplatePackReader(TBackupFile& reader);

}  // namespace quillo
