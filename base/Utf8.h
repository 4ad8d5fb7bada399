#pragma once

namespace lumavert::Utf8 {

// One code point from UTF-8 at `at`, which moves past it; a broken sequence reads as U+FFFD.
// For tokenizers that read SQLite's UTF-8 directly, without a QString in between.
inline char32_t decode(const unsigned char* text, int size, int& at)
{
    const unsigned char lead = text[at++];
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < more; ++i) {
        if (at >= size || (text[at] & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (text[at++] & 0x3F);
    }
    return c > 0x10FFFF ? 0xFFFD : c;
}

} // namespace lumavert::Utf8
