#pragma once

#include "platform/files/message_sink.h"

#include <QApplication>

namespace velmora {

// The application object. Every window handler runs its work through
// guarded() (platform/widgets/guarded.h), which shows what it throws; an
// exception that got past a handler all the same ends here, is shown the
// same way, and the program goes on.
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where escaped errors are shown; a message box by default.
    void setErrorSink(MessageSink sink) { errorSink_ = std::move(sink); }

    // Qt's Russian catalogues (false: none was found).
    bool hasRussianTranslations() const { return translated_; }

private:
    void useRussianFormats();
    void installRussianTranslations();
    void reportError(const QString& text);

    MessageSink errorSink_;
    bool reporting_ = false;
    bool translated_ = false;
};

} // namespace velmora
