#pragma once

#include <QChar>

#include <cstddef>

namespace velmora::sheet {

// Writes `length` UTF-16 units as UTF-8 to `out`, which has room for three
// bytes a unit (a surrogate pair takes four for its two units); a lone
// surrogate is written as it stands. Returns the bytes written. For the
// paths that turn every cell's text into bytes, without a QByteArray each.
inline std::size_t toUtf8Units(const QChar* in, std::size_t length, char* out)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = in[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < length && in[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), in[i + 1].unicode());
            ++i;
        }
        if (c < 0x80) {
            out[n++] = char(c);
        } else if (c < 0x800) {
            out[n++] = char(0xC0 | (c >> 6));
            out[n++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[n++] = char(0xE0 | (c >> 12));
            out[n++] = char(0x80 | ((c >> 6) & 0x3F));
            out[n++] = char(0x80 | (c & 0x3F));
        } else {
            out[n++] = char(0xF0 | (c >> 18));
            out[n++] = char(0x80 | ((c >> 12) & 0x3F));
            out[n++] = char(0x80 | ((c >> 6) & 0x3F));
            out[n++] = char(0x80 | (c & 0x3F));
        }
    }
    return n;
}

} // namespace velmora::sheet
