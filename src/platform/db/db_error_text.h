#pragma once

#include <QString>

#include <exception>

namespace velmora::db {

// What went wrong with a database, in the user's words, by the engine's
// result code: "Недостаточно места на диске", "База данных повреждена" ...;
// empty for a code that says no more than "an error".
QString failureReason(int code);

// The text of a failure for the user: for an engine failure the reason
// above, followed on its own line by the engine's message (never the
// statement that failed); a message of the program's own, already in
// Russian, as it is; any other exception as ErrorText gives it.
QString userErrorText(const std::exception& error);

} // namespace velmora::db
