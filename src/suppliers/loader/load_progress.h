#pragma once

namespace velmora::loader {

struct LoadResult;

// How a load reports progress and learns that it should stop. The loader
// calls offersStored() on its own thread every few thousand offers written
// and once at the end; a false result abandons the load, leaving the
// supplier's goods as they were. listStored() follows the commit: the
// list's offers are searchable (before their search index catches up).
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    virtual bool offersStored(int count) = 0;
    virtual void listStored(const LoadResult& result) { (void)result; }
};

} // namespace velmora::loader
