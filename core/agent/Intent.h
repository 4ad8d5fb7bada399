#pragma once

#include <QString>

namespace lumavert::Intent {

// The reply trimmed, without a leading assistant preamble line ("Sure, here it is:") unless the
// source itself starts that way, and without one pair of enclosing double quotes.
QString cleanReply(const QString& reply, const QString& source);

} // namespace lumavert::Intent
