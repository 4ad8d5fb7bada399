#include "app/meetings/MeetingSpeakerWatcher.h"

#include "base/Log.h"
#include "core/meetings/MeetingCaptions.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/SpeakerMatch.h"
#include "core/meetings/SpeakerNaming.h"
#include "platform/Clock.h"

namespace lumavert {

namespace {

const QString you = QStringLiteral("You");

qint64 secondsSince(Clock& clock, qint64 startMs)
{
    return (clock.monotonicMs() - startMs) / 1000;
}

} // namespace

QStringList MeetingSpeakerWatcher::peopleNames(const Meeting& meeting, const MeetingStore& store)
{
    const std::optional<MeetingRoster> roster = store.roster(meeting.id);
    QStringList names = meeting.attendees.value_or(QStringList());
    if (roster)
        for (const QString& person : roster->people)
            if (!names.contains(person))
                names << person;
    const std::optional<QString> me = roster ? roster->me : std::nullopt;
    names.removeIf([&me](const QString& name) { return name == you || (me && name == *me); });
    return names;
}

QSet<QString> MeetingSpeakerWatcher::callNames(const Meeting& meeting, const MeetingStore& store)
{
    const std::optional<MeetingRoster> roster = store.roster(meeting.id);
    QSet<QString> names;
    if (roster)
        names = QSet<QString>(roster->people.begin(), roster->people.end());
    if (const auto captions = store.captions(meeting.id))
        for (const auto& line : captions->lines)
            names.insert(line.speaker);
    if (roster && roster->me)
        names.remove(*roster->me);
    return names;
}

QCoro::Task<std::vector<Meeting::Segment>> MeetingSpeakerWatcher::matchVoices(QUuid id,
    const MeetingStore& store, std::optional<QSet<QString>> knownNames, MeetingNotesClient& client,
    Clock& clock)
{
    const std::vector<MeetingPiece> pieces = store.loadPieces(id);
    const qint64 started = clock.monotonicMs();
    auto asking = client.generateText(SpeakerMatch::prompt(pieces), SpeakerMatch::schema(),
        requestTimeout, SpeakerMatch::models(), SpeakerMatch::thinking());
    const auto answer = co_await asking;
    if (!answer) {
        const QString why = answer.error().failure ? answer.error().failure->message()
                                                   : answer.error().description;
        qCCritical(Log::session(), "speakers: voice matching failed: %s", qUtf8Printable(why));
        co_return MeetingTranscript::segments(pieces);
    }
    const auto assignment = SpeakerMatch::parse(*answer);
    if (!assignment) {
        qCCritical(Log::session(), "speakers: voice matching answer unreadable");
        co_return MeetingTranscript::segments(pieces);
    }
    const std::vector<MeetingPiece> matched = knownNames
        ? SpeakerMatch::apply(*assignment, pieces, *knownNames)
        : SpeakerMatch::apply(*assignment, pieces);
    for (size_t i = 0; i < std::min(pieces.size(), matched.size()); ++i)
        if (!(matched[i] == pieces[i]))
            store.savePiece(matched[i], id);
    qCInfo(Log::session(), "speakers: voices matched in %llds", secondsSince(clock, started));
    co_return MeetingTranscript::segments(matched);
}

QCoro::Task<std::vector<Meeting::Segment>> MeetingSpeakerWatcher::findNames(QUuid id,
    std::vector<Meeting::Segment> segments, const MeetingStore& store, QStringList people,
    MeetingNotesClient& client, Clock& clock)
{
    const qint64 started = clock.monotonicMs();
    auto asking
        = client.generateText(SpeakerNaming::prompt(segments, people), SpeakerNaming::schema(),
            requestTimeout, SpeakerNaming::models(), SpeakerNaming::thinking());
    const auto answer = co_await asking;
    if (!answer) {
        const QString why = answer.error().failure ? answer.error().failure->message()
                                                   : answer.error().description;
        qCCritical(Log::session(), "speakers: finding names failed: %s", qUtf8Printable(why));
        co_return segments;
    }
    const auto clues = SpeakerNaming::parse(*answer);
    if (!clues) {
        qCCritical(Log::session(), "speakers: names answer unreadable");
        co_return segments;
    }
    const SpeakerNaming::Result found = SpeakerNaming::tally(*clues, segments, people);
    qCInfo(Log::session(), "speakers: names in %llds: %lld sure, %lld guessed",
        secondsSince(clock, started), qint64(found.sure.size()), qint64(found.guesses.size()));
    const QStringList labels = MeetingTranscript::speakers(segments);
    store.update(id, [&](Meeting& meeting) {
        QStringList sure;
        for (const QString& label : labels)
            if (found.sure.contains(label))
                sure << found.sure.value(label);
        meeting.namesFound = sure.isEmpty() ? std::nullopt : std::optional(sure);
        meeting.nameGuesses = found.guesses.isEmpty() ? std::nullopt : std::optional(found.guesses);
    });
    if (found.sure.isEmpty())
        co_return segments;
    for (MeetingPiece piece : store.loadPieces(id)) {
        auto renamed = SpeakerNaming::rename(piece.segments, found.sure);
        if (renamed != piece.segments) {
            piece.segments = std::move(renamed);
            store.savePiece(piece, id);
        }
    }
    co_return SpeakerNaming::rename(std::move(segments), found.sure);
}

} // namespace lumavert
