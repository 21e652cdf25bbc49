/*
 * Runs the shop upload on the worker thread. It opens its own read-only connection to the price
 * database, passes the upload's progress on as the thread's signals, and lets stop() reach the
 * upload through the options' stopRequested check.
 */
#include "output/shop_upload/shop_upload_thread.h"

#include "platform/files/error_text.h"

namespace velmora::output {

namespace {

// The upload's progress as the thread's signals.
class SignalProgress : public Progress {
public:
    explicit SignalProgress(ShopUploadThread& thread) : thread_(thread) {}
    void start(const QString& text, int steps) override { emit thread_.progressStarted(text, steps); }
    void step(int count) override { emit thread_.progressStepped(count); }

private:
    ShopUploadThread& thread_;
};

} // namespace

ShopUploadThread::ShopUploadThread(QString pricePath, ShopUploadOptions options, QObject* parent)
    : QThread(parent), pricePath_(std::move(pricePath)), options_(std::move(options))
{
    // The lambda reads stop_ every time the upload asks, so a stop() made before run starts or
    // while it runs is seen at the next check.
    options_.stopRequested = [this] { return stop_.load(); };
}

void ShopUploadThread::run()
{
    SignalProgress progress(*this);
    try {
        // The connection is opened inside run, so it lives only on this thread and closes when run
        // ends, even after an exception.
        db::Connection priceDb(pricePath_, db::OpenMode::ReadOnly);
        result_ = UploadShopTables(priceDb, &progress, options_);
    } catch (const std::exception& error) {
        // Nothing may leave the thread's run: it would end the program.
        result_ = ShopUploadResult{};
        // done and cancelled stay false, so the caller reads this as a failure carrying the
        // exception's text.
        result_.message = shopUploadFailedMessage(ErrorText(error));
    }
}

} // namespace velmora::output
