/*
 * Runs a matching pass on a worker thread with its own connection opened from pricePath: the
 * suppliers are marked in one committed transaction, a cancel is checked, and RunCriteriaMatching
 * runs with callbacks that emit the wait signals and check for cancel. runEnded carries the result
 * in end once runWork returns.
 */
#include "matching_thread.h"

#include "item_lists.h"

#include <algorithm>

namespace velmora::catalogue {

MatchingThread::MatchingThread(MatchingThreadRun run, QObject* parent)
    : CancellableThread(parent), run_(std::move(run))
{
}

void MatchingThread::run()
{
    MatchingThreadEnd end;
    runWork(end, [this, &end] {
        db::Connection priceDb(run_.pricePath);
        // The items of the ticked suppliers take part, the others' do not.
        const bool everyone = std::all_of(run_.suppliers.cbegin(), run_.suppliers.cend(),
                                          [](const MatchingSupplier& s) { return s.ticked; });
        {
            db::Transaction marks(priceDb);
            if (everyone) {
                MarkSupplierForMatching(priceDb, allSuppliersEntry(), QStringLiteral("true"));
            } else {
                for (const MatchingSupplier& s : run_.suppliers)
                    MarkSupplierForMatching(priceDb, s.name, s.ticked ? QStringLiteral("true") : QStringLiteral("false"));
            }
            marks.commit();
        }
        checkCancel();
        MatchingRun run;
        run.groupCode = run_.groupCode;
        run.withWait = true;
        const bool clearAll = run_.clearAll;
        // The run's question is answered with clearAll and never shown.
        run.ask = [clearAll](const QString&) { return clearAll; };
        run.wait.show = [this](int steps) { emit waitShown(steps); };
        run.wait.step = [this](const QString& text) {
            checkCancel();
            emit waitStepped(text);
        };
        run.checkpoint = [this] { checkCancel(); };
        end.result = RunCriteriaMatching(priceDb, run);
    });
    emit runEnded(end);
}

} // namespace velmora::catalogue
