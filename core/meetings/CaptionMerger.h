#pragma once

#include "base/Json.h"
#include "core/meetings/MeetReader.h"
#include "core/meetings/Meeting.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// Turns the caption blocks a call application keeps rewriting into lines that only grow, each
// one stretch of speech by one speaker. A value owned by one recording.
class CaptionMerger
{
public:
    struct Line
    {
        QString speaker;
        QString text;
        // Seconds on the caller's clock: when the line began and when its text last changed.
        double start = 0;
        double updated = 0;
        // True when the user's caption began the line; never false.
        std::optional<bool> isSelf;
        bool operator==(const Line&) const = default;

        QJsonObject toJson() const;
        static Json::Result<Line> fromJson(const QJsonObject& object);
    };

    struct Shown
    {
        // The most copies seen in one snapshot, and the last snapshot that held it.
        int count = 0;
        double seen = 0;
    };

    // Lines older than this are no longer changed; captions unseen this long count as new.
    static constexpr double lineWindow = 60;
    static constexpr double shownWindow = 120;
    // Lines of one speaker this close join into one segment.
    static constexpr double segmentGap = 12;

    explicit CaptionMerger(std::vector<Line> lines = {});

    // One snapshot of the captions, oldest first, at `now` seconds.
    void update(const std::vector<MeetReader::Caption>& captions, double now);
    const std::vector<Line>& lines() const { return m_lines; }

    // The lines joined into speaker turns.
    static std::vector<Meeting::Segment> segments(const std::vector<Line>& lines);

    static QString key(const MeetReader::Caption& caption);
    // Whether the caption is another version of the line (it grew, or its end was corrected).
    static bool isSameLine(const QString& line, const QString& caption);
    // The line continued by the caption over an overlap of at least four words.
    static std::optional<QString> merged(const QString& line, const QString& caption);
    // Lower-cased, split at white space, punctuation trimmed from each end.
    static QStringList words(const QString& text);

private:
    void ingest(const MeetReader::Caption& caption, double now);

    std::vector<Line> m_lines;
    QHash<QString, Shown> m_shown;
};

} // namespace lumavert
