#pragma once

// What must hold for any text read as a model's answer about a meeting: its notes, notes
// with a transcript from a recording, the two halves of a split request and a piece's
// transcript. Shared by the fuzz target and the seeded corpus test.

#include "core/meetings/MeetingNotes.h"
#include "core/meetings/PieceRequest.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <cmath>

namespace lumavert::fuzz {

inline bool cleanLine(const QString& line)
{
    return !line.isEmpty() && line == line.trimmed();
}

inline QStringList modelNotesViolations(const QString& text)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };

    const auto notes = MeetingNotes::parse(text);
    if (notes) {
        check(cleanLine(notes->summary), "notes have a trimmed summary");
        check(notes->title == notes->title.trimmed(), "a title is trimmed");
        for (const QString& item : notes->actionItems)
            check(cleanLine(item), "an action item is one trimmed line");
        check(notes->json == text, "the answer is kept as received");
        check(notes->transcript.empty(), "notes from a transcript carry none");
    }
    // A fenced answer reads as the bare one (the bare one is trimmed first, the fenced body not).
    if (text == text.trimmed() && !text.contains(QStringLiteral("```"))
        && text.size() < 1024 * 1024) {
        auto fenced
            = MeetingNotes::parse(QStringLiteral("```json\n") + text + QStringLiteral("\n```"));
        if (fenced)
            fenced->json = text;
        check(fenced == notes, "a fence changes nothing");
    }

    if (const auto audio = MeetingNotes::parseAudio(text)) {
        check(!audio->summary.isEmpty() || !audio->transcript.empty(),
            "an audio answer has a summary or a transcript");
        for (const Meeting::Segment& segment : audio->transcript) {
            check(cleanLine(segment.text), "a segment's text is trimmed and not empty");
            check(!segment.speaker.isEmpty(), "a segment has a speaker");
            check(!segment.start || std::isfinite(*segment.start), "a start is finite");
        }
        check(audio->json.isEmpty(), "an audio answer keeps no text");
    }

    if (const auto merged = MeetingNotes::mergeSplitAnswers(text, text)) {
        const QJsonDocument document = QJsonDocument::fromJson(merged->toUtf8());
        check(document.isObject() && document.object().contains(QStringLiteral("topics")),
            "a merged answer is an object with topics");
        if (notes) {
            const auto again = MeetingNotes::parse(*merged);
            check(again && again->summary == notes->summary, "merging keeps the summary");
        }
    }

    if (const auto segments = PieceRequest::parseAnswer(text))
        for (const Meeting::Segment& segment : *segments) {
            check(cleanLine(segment.text), "a piece's segment is trimmed and not empty");
            check(!segment.start || std::isfinite(*segment.start), "a piece's start is finite");
        }
    return violations;
}

} // namespace lumavert::fuzz
