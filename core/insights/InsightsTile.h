#pragma once

#include "core/insights/InsightsReport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lumavert {

// One summary card of the insights page, for one section of a report.
struct InsightsTile
{
    // Unique within one list.
    QString title;
    QString symbol;
    QString value;
    QString caption;
    QStringList lines;

    bool operator==(const InsightsTile&) const = default;

    // One tile for each section the report has, in a fixed order.
    static std::vector<InsightsTile> tiles(const InsightsReport& report);
};

} // namespace lumavert
