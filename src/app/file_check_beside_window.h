#pragma once

#include "platform/db/file_check.h"

namespace velmora {

// db::checkDatabaseFile for the window's thread: the check runs on a thread
// of its own (through a read-only connection of its own) while this thread
// goes on handling its events, and the answer comes back once it has ended.
// The caller's own work waits for it meanwhile; a window whose commands
// could write the database keeps them from running for the moment. Called
// off the main thread, or with no application, it checks right here.
db::FileCheck checkDatabaseFileBesideWindow(const QString& path, std::chrono::milliseconds budget);

} // namespace velmora
