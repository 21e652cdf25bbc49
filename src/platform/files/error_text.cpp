/*
 * Turns failures into texts for the user: memory running out gives one fixed message, and a full
 * disk or used-up quota gets its own.
 */
#include "error_text.h"

#include <cerrno>
#include <new>

namespace velmora {

QString ErrorText(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return kOutOfMemoryText;
    return QString::fromUtf8(error.what());
}

QString NoRoomText(int systemError)
{
    if (systemError != ENOSPC && systemError != EDQUOT)
        return {};
    return QStringLiteral("на диске нет места. Освободите место на диске и повторите.");
}

} // namespace velmora
