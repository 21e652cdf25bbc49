#pragma once

#include <QString>

#include <atomic>
#include <chrono>

namespace velmora::db {

// What a database file is found to be before the program works on it.
enum class FileCondition {
    Sound,        // the engine's quick check found nothing wrong
    Unfinished,   // sound as far as the check got in its time
    Empty,        // 0 bytes: no database at all
    NotADatabase, // some other file
    Truncated,    // shorter than its header says
    Damaged,      // the quick check found damage
    Unreadable,   // the engine could not read it (the detail says why)
};

struct FileCheck {
    FileCondition condition = FileCondition::Sound;
    // The engine's or the file's own words on what is wrong (for a detail
    // line), empty when sound.
    QString detail;

    bool damaged() const
    {
        return condition == FileCondition::Empty || condition == FileCondition::NotADatabase
            || condition == FileCondition::Truncated || condition == FileCondition::Damaged;
    }
};

// Checks a database file without writing to it or beside it: its header,
// its length against the header, then the engine's quick check of every
// page, which is cut off after `budget` (then Unfinished; with no budget
// at all it is not begun) or as soon as `stop` turns true. A file with no log or journal beside it is read as it
// lies, so the check leaves nothing behind.
FileCheck checkDatabaseFile(const QString& path, std::chrono::milliseconds budget,
                            const std::atomic_bool* stop = nullptr);

// The condition in the user's words ("Файл базы данных пуст" ...).
QString describeCondition(const FileCheck& check);

} // namespace velmora::db
