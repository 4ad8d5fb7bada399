#include "core/insights/InsightsTile.h"

#include "core/insights/StatFormat.h"

namespace lumavert {
namespace {

QString counted(qint64 count, const char* one, const char* many)
{
    return StatFormat::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

QString noun(qint64 count, const char* one, const char* many)
{
    return QLatin1String(count == 1 ? one : many);
}

} // namespace

std::vector<InsightsTile> InsightsTile::tiles(const InsightsReport& report)
{
    using StatFormat::number;
    std::vector<InsightsTile> out;

    if (const auto& d = report.dictation) {
        InsightsTile tile { QStringLiteral("Dictation"), QStringLiteral("mic"), number(d->words),
            QStringLiteral("words, in ") + counted(d->count, "dictation", "dictations"), {} };
        if (d->apps > 0) {
            QString line = counted(d->apps, "app", "apps");
            if (d->topApp)
                line += QStringLiteral(" \u00B7 most in ") + *d->topApp;
            tile.lines.append(line);
        }
        if (d->wpm > 0)
            tile.lines.append(QString::number(d->wpm) + QStringLiteral(" wpm, ")
                + StatFormat::multiplier(d->wpm / 40.0) + QStringLiteral(" your typing"));
        out.push_back(std::move(tile));
    }

    if (const auto& w = report.written) {
        InsightsTile tile { QStringLiteral("Written for you"), QStringLiteral("envelope"), {}, {},
            {} };
        if (w->items < 1) {
            tile.value = number(w->edits);
            tile.caption = noun(w->edits, "edit to text you wrote", "edits to text you wrote");
        } else {
            tile.value = number(w->items);
            tile.caption = noun(w->items, "reply, email or draft", "replies, emails and drafts");
            if (w->words > 0)
                tile.lines.append(
                    counted(w->words, "word", "words") + QStringLiteral(" you didn't type"));
            if (w->edits > 0)
                tile.lines.append(
                    counted(w->edits, "edit", "edits") + QStringLiteral(" to text you wrote"));
        }
        out.push_back(std::move(tile));
    }

    if (const auto& a = report.answers) {
        InsightsTile tile { QStringLiteral("Answers"), QStringLiteral("sparkles"), number(a->total),
            noun(a->total, "question answered", "questions answered"), {} };
        const std::pair<int, const char*> sources[] = { { a->screen, "about your screen" },
            { a->web, "from the web" }, { a->notes, "from your notes and meetings" } };
        for (const auto& [count, label] : sources) {
            if (count >= 1)
                tile.lines.append(number(count) + QLatin1Char(' ') + QLatin1String(label));
        }
        out.push_back(std::move(tile));
    }

    if (const auto& m = report.meetings) {
        InsightsTile tile { QStringLiteral("Meetings"), QStringLiteral("person.2"),
            number(m->count), noun(m->count, "meeting", "meetings"), {} };
        if (const auto length = StatFormat::duration(m->seconds))
            tile.caption += QStringLiteral(", ") + *length;
        if (m->nextSteps > 0)
            tile.lines.append(
                counted(m->nextSteps, "next step", "next steps") + QStringLiteral(" captured"));
        if (m->decisions > 0)
            tile.lines.append(counted(m->decisions, "decision", "decisions"));
        out.push_back(std::move(tile));
    }

    if (const auto& t = report.transcribe) {
        InsightsTile tile { QStringLiteral("Transcribe"), QStringLiteral("waveform"),
            number(t->items),
            noun(t->items, "voice message or recording", "voice messages and recordings"), {} };
        if (const auto length = StatFormat::duration(t->audioSeconds))
            tile.lines.append(*length + QStringLiteral(" of audio read, not played"));
        if (t->translations > 0)
            tile.lines.append(number(t->translations) + QStringLiteral(" translated"));
        if (t->replies > 0)
            tile.lines.append(counted(t->replies, "reply written", "replies written"));
        out.push_back(std::move(tile));
    }

    if (const auto& l = report.learned) {
        InsightsTile tile { QStringLiteral("Lumavert learned"),
            QStringLiteral("character.book.closed"), {}, {}, {} };
        if (l->words > 0) {
            tile.value = number(l->words);
            tile.caption = noun(
                l->words, "new word from your corrections", "new words from your corrections");
            if (l->fixes > 0)
                tile.lines.append(
                    counted(l->fixes, "fix", "fixes") + QStringLiteral(" from your Dictionary"));
        } else if (l->fixes > 0) {
            tile.value = number(l->fixes);
            tile.caption = noun(l->fixes, "spelling fixed by your Dictionary",
                "spellings fixed by your Dictionary");
        } else {
            tile.value = number(l->snippets);
            tile.caption = noun(l->snippets, "snippet expanded", "snippets expanded");
        }
        if (l->snippets > 0 && (l->words > 0 || l->fixes > 0))
            tile.lines.append(
                counted(l->snippets, "snippet", "snippets") + QStringLiteral(" expanded"));
        out.push_back(std::move(tile));
    }
    return out;
}

} // namespace lumavert
