#pragma once

#include "platform/files/message_sink.h"

#include <QString>

namespace velmora::output {

// What the pricing and export windows put to the user; without them
// nothing is shown and every question is answered No.
struct WindowDialogs {
    MessageSink message;
    Question confirm;

    void tell(const QString& text) const
    {
        if (message)
            message(text);
    }
    bool ask(const QString& text) const { return confirm && confirm(text); }
};

} // namespace velmora::output
