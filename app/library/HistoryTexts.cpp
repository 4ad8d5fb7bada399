#include "app/library/HistoryTexts.h"

#include "base/Text.h"
#include "core/history/SessionMeta.h"

#include <QLocale>
#include <QStringView>

#include <cmath>

namespace lumavert::HistoryTexts {

namespace {

const QString dot = QStringLiteral(" · ");

QString statusOf(const DictationRecord& record)
{
    return record.status;
}

bool textEmpty(const DictationRecord& record)
{
    return record.text().isEmpty();
}

} // namespace

QString rawValue(HistoryFilter filter)
{
    switch (filter) {
    case HistoryFilter::failed:
        return QStringLiteral("failed");
    case HistoryFilter::withAudio:
        return QStringLiteral("withAudio");
    case HistoryFilter::all:
        break;
    }
    return QStringLiteral("all");
}

std::optional<HistoryFilter> filterFromRaw(const QString& raw)
{
    for (HistoryFilter filter :
        { HistoryFilter::all, HistoryFilter::failed, HistoryFilter::withAudio })
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

QString rawValue(HistorySection section)
{
    switch (section) {
    case HistorySection::dictations:
        return QStringLiteral("dictations");
    case HistorySection::agent:
        return QStringLiteral("agent");
    case HistorySection::all:
        break;
    }
    return QStringLiteral("all");
}

HistorySection sectionFromRaw(const QString& raw)
{
    if (raw == QLatin1String("dictations"))
        return HistorySection::dictations;
    if (raw == QLatin1String("agent"))
        return HistorySection::agent;
    return HistorySection::all;
}

bool isAgentEntry(const DictationRecord& record)
{
    return record.errorCode.value_or(QString()).startsWith(QLatin1String("agent"));
}

bool isFailedTake(const DictationRecord& record)
{
    if (isAgentEntry(record))
        return false;
    return record.status == QLatin1String("queuedForRetry")
        || record.status == QLatin1String("failed") || textEmpty(record);
}

bool isRightToLeft(const QString& text)
{
    for (const char32_t scalar : text.toUcs4()) {
        if (!QChar::isLetter(scalar))
            continue;
        return (scalar >= 0x0590 && scalar <= 0x08FF) || (scalar >= 0xFB1D && scalar <= 0xFDFF)
            || (scalar >= 0xFE70 && scalar <= 0xFEFF);
    }
    return false;
}

QString minutesSeconds(double seconds)
{
    qint64 whole = std::isfinite(seconds) ? qint64(std::round(seconds)) : 0;
    if (whole < 1)
        whole = 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString hotkeyName(HotkeyKey key)
{
    // The key cap reads as it does in Settings and the pill.
    return shortName(key);
}

std::optional<StatusWord> statusWord(const DictationRecord& record, const QDateTime& now)
{
    if (textEmpty(record))
        return std::nullopt;
    const QString status = statusOf(record);
    if (status == QLatin1String("awaitingChip")) {
        if (record.startedAt.isValid() && record.startedAt.secsTo(now) < 300)
            return StatusWord { QStringLiteral("Ready to paste"), true };
        return StatusWord { QStringLiteral("Not typed"), false };
    }
    if (status == QLatin1String("heldSecure"))
        return StatusWord { QStringLiteral("Kept — secure field"), false };
    if (status == QLatin1String("recovered"))
        return StatusWord { QStringLiteral("Recovered"), false };
    if (status == QLatin1String("cancelled"))
        return StatusWord { QStringLiteral("Cancelled"), false };
    if (status == QLatin1String("failed"))
        return StatusWord { QStringLiteral("Failed"), false };
    return std::nullopt;
}

QString failureLine(const DictationRecord& record, bool hasAudio)
{
    QString suffix;
    if (hasAudio) {
        suffix = record.durationSeconds
            ? dot + minutesSeconds(*record.durationSeconds) + QStringLiteral(" of audio saved")
            : dot + QStringLiteral("audio saved");
    }
    const QString status = statusOf(record);
    const QString code = record.errorCode.value_or(QString());
    if (status == QLatin1String("failed")) {
        if (code == QLatin1String("audio_purged"))
            return QStringLiteral("Couldn't transcribe · audio deleted by your retention setting");
        if (code == QLatin1String("tooNoisy"))
            return QStringLiteral("Too noisy — no speech heard") + suffix;
        if (code == QLatin1String("bad_request"))
            return QStringLiteral("Couldn't process this one") + suffix;
        if (code == QLatin1String("model"))
            return QStringLiteral("Model not available to your key") + suffix;
        return QStringLiteral("Couldn't transcribe") + suffix;
    }
    if (status == QLatin1String("cancelled")) {
        return hasAudio ? QStringLiteral("Cancelled") + suffix
                        : QStringLiteral("Cancelled · audio deleted by your retention setting");
    }
    if (status == QLatin1String("queuedForRetry"))
        return QStringLiteral("Waiting to go online") + suffix;
    return QStringLiteral("Couldn't transcribe") + suffix;
}

QString summaryLine(const DictationRecord& record)
{
    const QString text = record.text();
    if (text.isEmpty()) {
        if (record.status == QLatin1String("queuedForRetry"))
            return QStringLiteral("Retries by itself when you're back online");
        if (record.errorCode == QStringLiteral("model"))
            return QStringLiteral("See Settings → Gemini");
        if (record.errorMessage && !record.errorMessage->isEmpty())
            return record.errorMessage->left(summaryErrorLength);
        return {};
    }
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    QString line = QLocale().toString(words)
        + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
    if (record.durationSeconds)
        line += dot + minutesSeconds(*record.durationSeconds);
    return line;
}

QString timingStatus(const QString& status)
{
    static const std::pair<const char*, const char*> labels[] = {
        { "inserted", "Typed at the cursor" },
        { "copiedToClipboard", "Copied to the clipboard" },
        { "awaitingChip", "Ready to paste" },
        { "heldSecure", "Kept — a secure field blocked typing" },
        { "queuedForRetry", "Queued — retries automatically" },
        { "recovered", "Recovered — use Copy to grab the text" },
        { "silent", "No speech detected" },
        { "cancelled", "Cancelled" },
        { "failed", "Failed" },
    };
    for (const auto& [raw, label] : labels)
        if (status == QLatin1String(raw))
            return QString::fromUtf8(label);
    return status;
}

QString timingLine(const DictationRecord& record, bool hasAudio)
{
    const bool hasText = !textEmpty(record);
    QString status = timingStatus(statusOf(record));
    if (hasText && record.targetAppName && !record.targetAppName->isEmpty())
        status += QStringLiteral(" in ") + *record.targetAppName;
    QStringList parts { status };
    const QLocale locale;
    const QDateTime started = record.startedAt.toLocalTime();
    parts << locale.toString(started.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
            + locale.toString(started.time(), Text::shortTimeFormat(locale));
    if (record.pipelineSeconds)
        parts << QStringLiteral("ready ") + locale.toString(*record.pipelineSeconds, 'f', 1)
                + QStringLiteral(" s after you let go");
    if (!hasAudio && hasText)
        parts << QStringLiteral("audio not kept");
    return parts.join(dot);
}

std::optional<QString> fullErrorMessage(const DictationRecord& record)
{
    if (!textEmpty(record) || !record.errorMessage
        || record.errorMessage->size() <= summaryErrorLength)
        return std::nullopt;
    return *record.errorMessage;
}

QString retentionSummary(qint64 days)
{
    if (days < 0)
        return QStringLiteral("audio isn't kept");
    if (days == 0)
        return QStringLiteral("audio kept until you delete it");
    if (days == 1)
        return QStringLiteral("audio kept 24 hours");
    return QStringLiteral("audio kept %1 days").arg(days);
}

QString retentionDetail(qint64 days)
{
    if (days < 0)
        return QStringLiteral("Transcripts stay until you delete them. Audio isn't kept, so "
                              "failed takes can't be retried.");
    if (days == 0)
        return QStringLiteral("Transcripts and audio stay until you delete them.");
    if (days == 1)
        return QStringLiteral("Transcripts stay until you delete them. Audio is kept for 24 "
                              "hours, for playback and retry.");
    return QStringLiteral("Transcripts stay until you delete them. Audio is kept for %1 days, "
                          "for playback and retry.")
        .arg(days);
}

QString dayLabel(const QDate& day, const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    const QLocale locale;
    if (day.year() == today.year())
        return locale.toString(day, QStringLiteral("dddd, MMMM d"));
    return locale.toString(day, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString banner(qint64 failed)
{
    if (failed == 1)
        return QStringLiteral("1 recording didn't make it. Retry it, or let it go.");
    return QLocale().toString(failed)
        + QStringLiteral(" recordings didn't make it. Retry them, or let them go.");
}

QString discardTitle(qint64 failed)
{
    return QStringLiteral("Discard ") + QLocale().toString(failed)
        + (failed == 1 ? QStringLiteral(" recording") : QStringLiteral(" recordings"))
        + QStringLiteral(" that didn't transcribe?");
}

QString discardAction(qint64 failed)
{
    if (failed == 1)
        return QStringLiteral("Discard Recording");
    return QStringLiteral("Discard %1 Recordings").arg(failed);
}

QString capNotice(int limit)
{
    return QStringLiteral("Showing your latest ") + QLocale().toString(limit)
        + QStringLiteral(". Search to reach older dictations.");
}

EmptyState filteredEmpty(const QString& query, HistoryFilter filter, qint64 retentionDays)
{
    const QString q = query.trimmed();
    if (!q.isEmpty()) {
        const QString word = filter == HistoryFilter::failed ? QStringLiteral(" failed")
            : filter == HistoryFilter::withAudio             ? QStringLiteral(" with audio")
                                                             : QString();
        return { QStringLiteral("magnifyingglass"),
            QStringLiteral("No dictations") + word + QStringLiteral(" match “") + q
                + QStringLiteral("”."),
            QStringLiteral("Search looks through every transcript and the app it went into.") };
    }
    switch (filter) {
    case HistoryFilter::all:
        return { QStringLiteral("tray"), QStringLiteral("Nothing to show."), {} };
    case HistoryFilter::failed:
        return { QStringLiteral("checkmark.circle"), QStringLiteral("Nothing needs attention."),
            QStringLiteral("Every dictation made it through.") };
    case HistoryFilter::withAudio:
        break;
    }
    return { QStringLiteral("waveform"), QStringLiteral("No recordings kept."),
        retentionDays < 0 ? QStringLiteral("Audio isn't kept — you can change that in Settings.")
                          : QStringLiteral("Audio is removed by your retention setting.") };
}

std::optional<QString> jumpQuery(const std::vector<DictationRecord>& records, const QString& id)
{
    for (const DictationRecord& record : records) {
        if (record.id != id)
            continue;
        if (!record.rawTranscript && !record.cleanedTranscript)
            return std::nullopt;
        QStringList words = record.text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return QStringList(words.mid(0, 5)).join(QLatin1Char(' '));
    }
    return std::nullopt;
}

QString filterLabel(qint64 failed)
{
    if (failed < 1)
        return QStringLiteral("Filter");
    return QStringLiteral("Filter, ") + QLocale().toString(failed) + QStringLiteral(" failed");
}

QString failedItem(qint64 failed)
{
    if (failed > 0)
        return QStringLiteral("Failed (%1)").arg(failed);
    return QStringLiteral("Failed");
}

} // namespace lumavert::HistoryTexts
