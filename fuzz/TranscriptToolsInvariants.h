#pragma once

// What must hold for any text read by the meeting transcript tools (an imported transcript, a
// model's answer, a stored file, names and notes): shared by the fuzz target and the seeded
// corpus test.

#include "base/Text.h"
#include "core/meetings/MeetingRoster.h"
#include "core/meetings/MyNotes.h"
#include "core/meetings/SpeakerMatch.h"
#include "core/meetings/SpeakerNaming.h"
#include "core/meetings/TranscriptImport.h"
#include "core/meetings/TranslatedTranscript.h"
#include "core/meetings/VoiceMessagePrompts.h"

#include <QJsonDocument>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>

namespace lumavert::fuzz {

inline QStringList transcriptToolsViolations(const QString& text)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };

    // Import, in every format the extension can choose.
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lf.replace(u'\r', u'\n');
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    for (const char* extension : { "srt", "vtt", "txt", "md" }) {
        const TranscriptImport::Result result = TranscriptImport::parse(text, extension);
        check(std::isfinite(result.duration) && result.duration >= 0,
            "a duration is finite and not negative");
        bool anyStart = false;
        for (const Meeting::Segment& segment : result.segments) {
            check(!segment.text.isEmpty(), "no segment has empty text");
            check(!segment.start || (std::isfinite(*segment.start) && *segment.start >= 0),
                "a start is finite and not negative");
            anyStart = anyStart || (segment.start && *segment.start > 0);
        }
        check(anyStart || result.duration == 0, "without times the duration is 0");
        check(TranscriptImport::parse(crlf, extension) == TranscriptImport::parse(lf, extension),
            "CR LF line ends read as line feeds");
        check(TranscriptImport::parse(QChar(0xFEFF) + text, extension) == result,
            "a byte order mark changes nothing");
    }

    // Speaker matching: an answer never loses or reorders a segment.
    std::vector<MeetingPiece> pieces(2);
    pieces[0].segments = { { "Speaker 1", "a", 0.0 }, { "Speaker 2", "b", 1.0 } };
    pieces[1].index = 1;
    pieces[1].segments = { { "Speaker 1", "c", 0.0 }, { "You", "d", 1.0 }, { "Ann", "e", 2.0 } };
    if (const auto assignment = SpeakerMatch::parse(text)) {
        check(!assignment->empty(), "an assignment is not empty");
        for (const QSet<QString>& known : { QSet<QString> {}, QSet<QString> { "Ann" } }) {
            const auto applied = known.isEmpty() ? SpeakerMatch::apply(*assignment, pieces)
                                                 : SpeakerMatch::apply(*assignment, pieces, known);
            check(applied.size() == pieces.size(), "matching keeps the pieces");
            for (std::size_t i = 0; i < pieces.size() && i < applied.size(); ++i) {
                check(applied[i].segments.size() == pieces[i].segments.size(),
                    "matching keeps the segments");
                for (std::size_t j = 0;
                     j < pieces[i].segments.size() && j < applied[i].segments.size(); ++j) {
                    check(applied[i].segments[j].text == pieces[i].segments[j].text,
                        "matching changes only labels");
                    if (!known.isEmpty() && pieces[i].segments[j].speaker != u"Speaker 1"
                        && pieces[i].segments[j].speaker != u"Speaker 2")
                        check(applied[i].segments[j].speaker == pieces[i].segments[j].speaker,
                            "You and known names keep their labels");
                }
            }
        }
    }

    // Speaker naming: a label gets at most one name, a name at most one label.
    const std::vector<Meeting::Segment> call { { "Speaker 1", text, 0.0 },
        { "Speaker 2", QStringLiteral("I'm Nelia"), 3.0 }, { "Bo", QStringLiteral("hi"), 4.0 } };
    if (const auto clues = SpeakerNaming::parse(text)) {
        for (const SpeakerNaming::Clue& clue : *clues)
            check(!clue.name.isEmpty() && clue.name == clue.name.trimmed(), "a clue has a name");
        const SpeakerNaming::Result named
            = SpeakerNaming::tally(*clues, call, { QStringLiteral("Nelia Park"), text.left(40) });
        QSet<QString> names;
        for (const auto* map : { &named.sure, &named.guesses }) {
            for (auto it = map->begin(); it != map->end(); ++it) {
                check(SpeakerMatch::isGeneric(it.key()), "only generic labels are named");
                check(!names.contains(Text::foldCaseAndDiacritics(*it)), "a name is given once");
                names.insert(Text::foldCaseAndDiacritics(*it));
            }
        }
        for (auto it = named.sure.begin(); it != named.sure.end(); ++it)
            check(!named.guesses.contains(it.key()), "a label is sure or a guess, not both");
    }

    // Stored files read back as they were written.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    if (const auto translated = TranslatedTranscript::fromJson(object))
        check(TranslatedTranscript::fromJson(translated->toJson()) == *translated,
            "translation.json round-trips");
    if (const auto roster = MeetingRoster::fromJson(object)) {
        bool finite = true;
        for (const auto& change : roster->changes)
            finite = finite && std::isfinite(change.at);
        if (finite)
            check(MeetingRoster::fromJson(roster->toJson()) == *roster, "roster.json round-trips");
    }
    if (const auto notes = MyNotes::fromJson(object))
        check(MyNotes::fromJson(notes->toJson()) == *notes, "my-notes.json round-trips");

    // Live rows lose no heard or translated text.
    TranslatedTranscript live(QStringLiteral("fr"));
    QString heard;
    QString translatedText;
    const QStringList parts = text.split(u'|');
    for (qsizetype i = 0; i < parts.size() && i < 200; ++i) {
        const QString speaker
            = i % 3 == 0 ? TranslatedTranscript::others() : QStringLiteral("P%1").arg(i % 2);
        if (i % 2 == 0) {
            live.hear(parts[i], std::nullopt, speaker, double(i) * 0.7,
                QStringLiteral("P%1").arg((i + 1) % 2));
            heard += parts[i];
        } else {
            live.addTranslation(parts[i], double(i) * 0.7);
            translatedText += parts[i];
        }
    }
    QString allHeard;
    QString allTranslated;
    for (std::size_t i = 0; i < live.rows.size(); ++i) {
        check(live.rows[i].id == qint64(i), "row ids count the rows");
        allHeard += live.rows[i].original;
        allTranslated += live.rows[i].translated;
    }
    // Heard text may be split between two rows but never lost; the same for translations.
    check(allHeard.size() == heard.size(), "heard text is kept");
    check(allTranslated.size() == translatedText.size(), "translated text is kept");

    // Names, notes and answers.
    MeetingRoster roster;
    roster.update(text.split(u','), text.split(u';'), 1);
    check(roster.people.size() <= MeetingRoster::maxPeople, "at most 30 people");
    for (const QString& name : roster.people) {
        // A cut after 60 characters may end in a space that cleaning again would drop.
        const QString uncut = name.endsWith(u' ') ? name.chopped(1) : name;
        check(Text::graphemeCount(name) <= 60 && MeetingRoster::cleanName(name) == uncut,
            "a kept name is clean");
    }
    check(MyNotes { MyNotes::update({ { QStringLiteral("a"), 1.0 } }, text, 2.0) }.text() == text,
        "notes show the text as edited");
    const QString reply = VoiceMessagePrompts::parseReply(text);
    check(reply == reply.trimmed(), "a reply is trimmed");
    return violations;
}

} // namespace lumavert::fuzz
