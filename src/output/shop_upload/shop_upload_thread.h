#pragma once

// The shop upload on a worker thread of its own, at lowered priority, with
// its own connection to the price database; it reports through queued
// signals and touches no widget. stop() ends it before the new tables take
// the place of the shop's.

#include "output/shop_upload/shop_upload.h"

#include <QThread>

#include <atomic>

namespace velmora::output {

class ShopUploadThread : public QThread {
    Q_OBJECT
public:
    ShopUploadThread(QString pricePath, ShopUploadOptions options = {}, QObject* parent = nullptr);

    // The upload's outcome, once finished() was emitted.
    const ShopUploadResult& result() const { return result_; }
    // Asks the upload to stop, from any thread, before or while it runs.
    void stop() { stop_ = true; }

signals:
    // A stretch of `steps` steps begins; `text` says what is done.
    void progressStarted(const QString& text, int steps);
    void progressStepped(int count);

protected:
    void run() override;

private:
    QString pricePath_;
    ShopUploadOptions options_;
    ShopUploadResult result_;
    std::atomic_bool stop_ = false;
};

} // namespace velmora::output
