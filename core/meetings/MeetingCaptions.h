#pragma once

#include "base/Json.h"
#include "core/meetings/CaptionMerger.h"

#include <QJsonObject>
#include <QString>

#include <vector>

namespace lumavert {

// The call's caption lines so far and the application that showed them, "captions.json" in the
// meeting's folder (read and written by MeetingStore).
struct MeetingCaptions
{
    QString app;
    std::vector<CaptionMerger::Line> lines;
    bool operator==(const MeetingCaptions&) const = default;

    bool isEmpty() const { return lines.empty(); }

    QJsonObject toJson() const;
    // Both keys are required; a line that does not read fails the whole file.
    static Json::Result<MeetingCaptions> fromJson(const QJsonObject& object);
};

} // namespace lumavert
