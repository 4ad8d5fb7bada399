#include "app/pill/TextDirection.h"

#include <QChar>
#include <QList>

namespace lumavert::TextDirection {

bool isRightToLeft(const QString& text)
{
    int rightToLeft = 0;
    int latin = 0;
    int seen = 0;
    for (const uint scalar : text.toUcs4()) {
        if (seen++ == 80)
            break;
        if ((scalar >= 0x0590 && scalar <= 0x08FF) || (scalar >= 0xFB1D && scalar <= 0xFDFF)
            || (scalar >= 0xFE70 && scalar <= 0xFEFF))
            ++rightToLeft;
        else if ((scalar >= U'A' && scalar <= U'Z') || (scalar >= U'a' && scalar <= U'z')
            || (scalar >= 0x00C0 && scalar <= 0x024F))
            ++latin;
    }
    return rightToLeft > latin;
}

bool firstLetterIsRightToLeft(const QString& text)
{
    for (const uint scalar : text.toUcs4()) {
        if (!QChar::isLetter(char32_t(scalar)))
            continue;
        return (scalar >= 0x0590 && scalar <= 0x08FF) || (scalar >= 0xFB1D && scalar <= 0xFEFF);
    }
    return false;
}

} // namespace lumavert::TextDirection
