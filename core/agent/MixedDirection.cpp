#include "core/agent/MixedDirection.h"

#include <QChar>
#include <QList>

#include <unicode/uchar.h>

namespace lumavert::MixedDirection {
namespace {

enum class Class { arabicDigit, rightToLeft, other, neutral };

Class classify(char32_t c)
{
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9))
        return Class::arabicDigit;
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF)
        || (c >= 0xFE70 && c <= 0xFEFF))
        return Class::rightToLeft;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
        return Class::other;
    return Class::neutral;
}

bool isNumberMark(char32_t c)
{
    return (c >= '0' && c <= '9') || c == ':' || c == '.' || c == ',' || c == '/' || c == ' ';
}

void append(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

} // namespace

bool isRightToLeft(const QString& text)
{
    int rtl = 0;
    int other = 0;
    for (char32_t c : text.toUcs4()) {
        const Class kind = classify(c);
        if (kind == Class::rightToLeft)
            ++rtl;
        else if (kind == Class::other)
            ++other;
    }
    return rtl > other;
}

QString isolated(const QString& text, bool rightToLeft)
{
    const QList<uint> s = text.toUcs4();
    const qsizetype n = s.size();
    const Class foreign = rightToLeft ? Class::other : Class::rightToLeft;
    const Class native = rightToLeft ? Class::rightToLeft : Class::other;

    struct Run
    {
        qsizetype start;
        qsizetype end;
    };
    QList<Run> runs;
    qsizetype i = 0;
    qsizetype previousEnd = -1;
    while (i < n) {
        if (classify(s[i]) != foreign) {
            ++i;
            continue;
        }
        qsizetype start = i;
        qsizetype end = i;
        for (qsizetype j = i + 1; j < n; ++j) {
            const Class kind = classify(s[j]);
            if (kind == native)
                break;
            if (kind == foreign)
                end = j;
        }
        if (rightToLeft) {
            qsizetype walk = start;
            while (walk - 1 > previousEnd && isNumberMark(s[walk - 1]))
                --walk;
            if (walk != start) {
                while (walk < start && s[walk] == ' ')
                    ++walk;
                start = walk;
            }
        }
        runs << Run { start, end };
        previousEnd = end;
        i = end + 1;
    }

    QString out;
    append(out, rightToLeft ? 0x200F : 0x200E);
    qsizetype written = 0;
    for (const Run& run : runs) {
        for (; written < run.start; ++written)
            append(out, s[written]);
        append(out, rightToLeft ? 0x2066 : 0x2067);
        for (; written <= run.end; ++written)
            append(out, s[written]);
        append(out, 0x2069);
    }
    for (; written < n; ++written)
        append(out, s[written]);
    return out;
}

} // namespace lumavert::MixedDirection
