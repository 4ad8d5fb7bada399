#include "core/insights/ProductLink.h"

#ifndef LUMAVERT_WEB_ADDRESS
#define LUMAVERT_WEB_ADDRESS "lumavert.ai"
#endif

namespace lumavert::ProductLink {

QString webAddress()
{
    return QStringLiteral(LUMAVERT_WEB_ADDRESS);
}

QString suffix()
{
    return QStringLiteral(" \u2192 ") + webAddress();
}

} // namespace lumavert::ProductLink
