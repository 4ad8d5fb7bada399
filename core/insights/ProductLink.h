#pragma once

#include <QString>

namespace lumavert::ProductLink {

// The product's web address, a setting of the build ("lumavert.ai" unless set otherwise).
QString webAddress();
// " → " and the web address: the end of every shared text.
QString suffix();

} // namespace lumavert::ProductLink
