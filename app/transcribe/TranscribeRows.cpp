#include "app/transcribe/TranscribeRows.h"

#include "app/meetings/MeetingPageTexts.h"
#include "app/transcribe/TranscribeStage.h"
#include "base/Text.h"
#include "core/meetings/AudioImport.h"
#include "core/meetings/MeetingText.h"

#include <QFileInfo>
#include <QStringList>

namespace lumavert::TranscribeRows {

QString symbolName(const Meeting& meeting)
{
    switch (meeting.kind()) {
    case Meeting::Kind::voiceMessage:
        return QStringLiteral("waveform");
    case Meeting::Kind::recording: {
        if (meeting.hasVideo)
            return *meeting.hasVideo ? QStringLiteral("film") : QStringLiteral("mic");
        const QString extension
            = QFileInfo(meeting.sourceName.value_or(QString())).suffix().toLower();
        return !extension.isEmpty() && AudioImport::videoExtensions().contains(extension)
            ? QStringLiteral("film")
            : QStringLiteral("mic");
    }
    case Meeting::Kind::transcript:
        return QStringLiteral("doc.text");
    case Meeting::Kind::meeting:
        break;
    }
    return QStringLiteral("person.2");
}

QString kindWord(const Meeting& meeting)
{
    switch (meeting.kind()) {
    case Meeting::Kind::voiceMessage:
        return QStringLiteral("Voice message");
    case Meeting::Kind::recording:
        return QStringLiteral("Recording");
    case Meeting::Kind::transcript:
        return QStringLiteral("Transcript");
    case Meeting::Kind::meeting:
        break;
    }
    return QStringLiteral("Meeting");
}

std::optional<QString> languageName(const std::optional<QString>& tag)
{
    if (!tag || tag->isEmpty())
        return std::nullopt;
    const QString code = tag->section(QLatin1Char('-'), 0, 0);
    // Qt names only what it knows; an unknown code falls back to the C locale, which is no name.
    if (code.isEmpty() || code.size() > 3)
        return std::nullopt;
    for (QChar c : code)
        if (!c.isLetter() || c.unicode() > 0x7f)
            return std::nullopt;
    const QLocale locale(code);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return std::nullopt;
    const QString name = QLocale::languageToString(locale.language());
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString detailsLine(const Meeting& meeting, const QLocale& locale)
{
    const QLocale shown = MeetingText::shownLocale(locale);
    const QDateTime local = meeting.startedAt.toLocalTime();
    QStringList parts { shown.toString(local.date(), MeetingText::dateFormat(shown)) + u' '
        + shown.toString(local.time(), Text::shortTimeFormat(shown)) };
    if (meeting.duration > 0)
        parts << meeting.durationText();
    if (const auto language = languageName(meeting.spokenLanguage))
        parts << *language;
    return parts.join(QStringLiteral(" · "));
}

QString progressText(const Meeting& meeting, const std::optional<ImportQueue::Stage>& stage)
{
    if (meeting.kind() == Meeting::Kind::recording && stage
        && stage->value == ImportQueue::Stage::Case::transcribing)
        return QStringLiteral("Transcribing…");
    return MeetingPageTexts::progressText(meeting, stage);
}

bool showsWaveform(const Meeting& meeting)
{
    return meeting.kind() == Meeting::Kind::recording
        && meeting.status.value == Meeting::Status::Case::processing;
}

RecordingWaveform::Phase phase(
    const Meeting& meeting, const std::optional<ImportQueue::Stage>& stage)
{
    // The row's waveform moves as the item's stage does.
    return TranscribeStage::phaseOf(false, false, stage, meeting.pieceCount);
}

QString phaseName(RecordingWaveform::Phase phase)
{
    using Phase = RecordingWaveform::Phase;
    switch (phase) {
    case Phase::reading:
        return QStringLiteral("reading");
    case Phase::transcribing:
        return QStringLiteral("transcribing");
    case Phase::writing:
        return QStringLiteral("writing");
    case Phase::sweeping:
        return QStringLiteral("sweeping");
    case Phase::finished:
        return QStringLiteral("finished");
    }
    return QStringLiteral("reading");
}

QString excerpt(const Meeting& meeting)
{
    if (meeting.kind() != Meeting::Kind::voiceMessage && !meeting.summary.isEmpty())
        return meeting.summary;
    QStringList texts;
    texts.reserve(qsizetype(meeting.transcript.size()));
    for (const auto& segment : meeting.transcript)
        texts << segment.text;
    return texts.join(u' ');
}

} // namespace lumavert::TranscribeRows
