#pragma once

#include "platform/files/leftovers.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace velmora::output {

// The files of one run, each written in a folder of its own beside its
// place and put in place together once every one of them is whole: a run
// that fails or is stopped before putInPlace leaves every old file as it
// was, and no file of the run behind.
//
// The folder of a staged file is named "<target>.XXXXXX.part" and is
// claimed while the run lives, so what a killed run left is removed by the
// next write of the same target, never what another run still writes.
class StagedOutputs {
public:
    StagedOutputs() = default;
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // The path to write `target`'s new content at: the same file name, in
    // the target's staging folder. With `lockTarget` an old target is held
    // under an exclusive lock until it is replaced, and one that another
    // program holds refuses the run (ED with fileInUseMessage). Throws
    // OutputError when the folder takes no staging folder or when the run
    // already writes that target.
    QString stage(const QString& target, bool lockTarget = false);

    // Renames each staged file that was written over its target, in the
    // order they were staged. Throws OutputError naming a target that could
    // not be replaced (the ones before it are in place).
    void putInPlace();

private:
    struct Staged {
        QString target;
        QString folder;
        TemporaryClaim claim;
        std::unique_ptr<QFile> targetLock;
        QString path() const;
    };
    std::vector<Staged> staged_;
};

} // namespace velmora::output
