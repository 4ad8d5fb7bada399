#include "core/meetings/NotepadTranscript.h"

#include "base/Text.h"
#include "base/TranslateLanguages.h"
#include "core/cloud/LiveTranslateLanguages.h"

#include <QSet>

namespace lumavert::NotepadTranscript {

QString query(const QString& search)
{
    return Text::trimSpacesAndTabs(search);
}

bool contains(const QString& text, const QString& query)
{
    if (query.isEmpty())
        return true;
    // Full folding, so that "STRASSE" finds "straße"; diacritics stay as they are.
    return Text::foldCase(text).contains(Text::foldCase(query));
}

std::vector<Turn> turns(const std::vector<Meeting::Segment>& lines, const QString& search)
{
    const QString needle = query(search);
    const QString folded = Text::foldCase(needle);
    std::vector<Turn> result;
    QString lastSpeaker;
    for (const auto& line : lines) {
        if (!needle.isEmpty() && !Text::foldCase(line.text).contains(folded)
            && !Text::foldCase(line.speaker).contains(folded))
            continue;
        const QString speaker = line.speaker.normalized(QString::NormalizationForm_C);
        if (result.empty() || speaker != lastSpeaker) {
            result.push_back({ int(result.size()), line.speaker, { line.text } });
            lastSpeaker = speaker;
        } else {
            result.back().lines.append(line.text);
        }
    }
    return result;
}

std::vector<TranslatedTranscript::Row> translatedRows(
    const TranslatedTranscript& transcript, const QString& search)
{
    const QString needle = query(search);
    std::vector<TranslatedTranscript::Row> kept;
    for (auto& row : transcript.nonEmptyRows())
        if (contains(row.translated, needle) || contains(row.original, needle))
            kept.push_back(std::move(row));
    return kept;
}

QString copyText(const std::vector<Turn>& turns)
{
    QStringList entries;
    entries.reserve(qsizetype(turns.size()));
    for (const auto& turn : turns)
        entries.append(turn.speaker + QStringLiteral(": ") + turn.lines.join(u' '));
    return entries.join(u'\n');
}

QString copyText(const TranslatedTranscript& transcript)
{
    QStringList entries;
    for (const auto& row : transcript.nonEmptyRows())
        entries.append(row.speaker + QStringLiteral(": ") + row.translated);
    return entries.join(u'\n');
}

QStringList liveTranslationLanguages(const QStringList& suggested, int limit)
{
    QStringList kept;
    QSet<QString> seen;
    const auto consider = [&](const QString& tag) {
        if (kept.size() >= limit)
            return;
        const auto code = LiveTranslateLanguages::code(tag);
        if (!code || seen.contains(*code))
            return;
        seen.insert(*code);
        kept.append(tag);
    };
    for (const QString& tag : suggested)
        consider(tag);
    for (const QString& tag : TranslateLanguages::all())
        consider(tag);
    return kept;
}

QString languageName(const std::optional<QString>& target)
{
    return target ? TranslateLanguages::shortName(*target) : QStringLiteral("your language");
}

QString statusText(const TranslateStatus& status, const std::optional<QString>& target)
{
    switch (status.kind) {
    case TranslateStatus::Kind::off:
        return {};
    case TranslateStatus::Kind::waiting:
        return QStringLiteral("Into ") + languageName(target)
            + QStringLiteral(" as soon as someone speaks");
    case TranslateStatus::Kind::connecting:
        return QStringLiteral("Connecting…");
    case TranslateStatus::Kind::live:
        return QStringLiteral("Into ") + languageName(target) + QStringLiteral(", live");
    case TranslateStatus::Kind::failed:
        return status.message;
    }
    return {};
}

QString waitingText(bool captionsRead, bool recording, bool livePaused)
{
    if (captionsRead)
        return QStringLiteral("Lines show here as people speak.");
    // With the live transcript off nothing comes before the end; the notice says why.
    if (!recording || livePaused)
        return QStringLiteral("No transcript yet.");
    // Without captions, lines come as each cut part is transcribed, the first minutes in.
    return QStringLiteral("Lines show here a few minutes in, as each part of the call is "
                          "transcribed.");
}

} // namespace lumavert::NotepadTranscript
