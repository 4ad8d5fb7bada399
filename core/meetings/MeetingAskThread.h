#pragma once

#include "base/Text.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <tl/expected.hpp>

#include <optional>
#include <vector>

namespace lumavert {

class MeetingStore;
struct Meeting;
struct MyNotes;

// The one constructor through which patterns are compiled; the error carries ICU's text.
tl::expected<IcuRegex, QString> makeRegex(
    const QString& pattern, int options = IcuRegex::NoOptions);

// The questions asked about one meeting with their answers, "asks.json" in its folder; the file
// exists only while the thread has an exchange.
struct MeetingAskThread
{
    struct Exchange
    {
        QUuid id;
        QString question;
        QString answer;
        QDateTime at;
        bool operator==(const Exchange&) const = default;
    };

    std::vector<Exchange> exchanges;
    bool operator==(const MeetingAskThread&) const = default;

    bool isEmpty() const { return exchanges.empty(); }
    // The last `count` exchanges, oldest first.
    std::vector<Exchange> recent(int count) const;

    // Empty for a missing or unreadable file.
    static MeetingAskThread load(const QUuid& id, const MeetingStore& store);
    // Best effort; an empty thread removes the file.
    void save(const QUuid& id, const MeetingStore& store) const;
};

namespace MeetingAsk {

struct Cited
{
    QString text;
    // Seconds from the start of the meeting, distinct, in order of first appearance.
    std::vector<double> times;
    bool operator==(const Cited&) const = default;
};

// The request that answers one question from the meeting's transcript, summary and the person's
// notes, after the earlier exchanges (oldest first); nothing when there is nothing to answer
// from.
std::optional<QString> prompt(const QString& question, const Meeting& meeting, const MyNotes& notes,
    const std::vector<MeetingAskThread::Exchange>& earlier);
// Takes the bracketed times ("[12:34]", "[1:02:03; 5:00]") out of an answer.
Cited cited(const QString& answer);
// "m:ss" or "h:mm:ss" in seconds; none when a later part is 60 or more.
std::optional<double> parseTime(const QString& text);

} // namespace MeetingAsk
} // namespace lumavert
