#pragma once

#include <QString>

namespace velmora {

// One running program per folder: an exclusive lock on a lock file in the
// folder, which the system drops when the process ends, however it ends.
// The file itself stays, empty (removing it would let two runs lock two
// files of the same name).
class RunLock {
public:
    RunLock() = default;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    ~RunLock() { release(); }

    enum class Outcome {
        Taken,
        HeldElsewhere, // another running program holds the folder
        Failed,        // the lock file cannot be made or opened
    };
    // Takes the lock of the folder's lock file `fileName`.
    Outcome take(const QString& folder, const QString& fileName);
    void release();
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace velmora
