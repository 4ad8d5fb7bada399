#include "app/meetings/CaptionsSavingNote.h"

#include "core/meetings/MeetingCost.h"
#include "core/meetings/MeetingStore.h"
#include "platform/UserDefaults.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace lumavert::CaptionsSavingNote {

void recordSaving(const QUuid& meeting, const MeetingStore& store, double duration)
{
    const auto defaults = UserDefaults::standard();
    if (defaults->object(QString::fromLatin1(meetingKey)))
        return;
    double seconds = 0;
    for (const MeetingPiece& piece : store.loadPieces(meeting))
        if (piece.fromCaptions.value_or(false))
            seconds += piece.duration;
    if (!(seconds > 0))
        return;
    QString app;
    if (const auto captions = store.captions(meeting))
        app = captions->app;
    else if (const auto roster = store.roster(meeting))
        app = roster->app;
    defaults->set(QString::fromLatin1(savingKey),
        QVariantMap { { QStringLiteral("minutes"), seconds / 60 },
            { QStringLiteral("total"), duration / 60 }, { QStringLiteral("app"), app } });
    defaults->set(
        QString::fromLatin1(meetingKey), meeting.toString(QUuid::WithoutBraces).toUpper());
}

std::optional<Lines> lines(const QUuid& meeting, const UserDefaults& defaults, const QDateTime& now)
{
    const auto noted = defaults.string(QString::fromLatin1(meetingKey));
    if (!noted || *noted != meeting.toString(QUuid::WithoutBraces).toUpper())
        return std::nullopt;
    const auto saving = defaults.dictionary(QString::fromLatin1(savingKey));
    if (!saving)
        return std::nullopt;
    const QVariant minutesValue = saving->value(QStringLiteral("minutes"));
    const QVariant totalValue = saving->value(QStringLiteral("total"));
    const QVariant appValue = saving->value(QStringLiteral("app"));
    const auto isNumber = [](const QVariant& value) {
        return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
    };
    if (!isNumber(minutesValue) || !isNumber(totalValue) || appValue.typeId() != QMetaType::QString)
        return std::nullopt;
    const double minutes = minutesValue.toDouble();
    const double total = totalValue.toDouble();
    if (!std::isfinite(minutes) || !std::isfinite(total) || minutes < 0 || total < 0)
        return std::nullopt;
    // An older record may carry no application name.
    const QString app
        = appValue.toString().isEmpty() ? QStringLiteral("the call") : appValue.toString();
    const double amount = MeetingCost::audioHourlyCost(now) * minutes / 60;
    // std::round takes halves away from zero.
    const double shownMinutes = std::round(minutes);
    const double shownTotal = std::max(1.0, std::round(total));
    return Lines {
        QStringLiteral("Saved about %1 on your Gemini key.").arg(MeetingCost::formatted(amount)),
        QStringLiteral("%1 of %2 minutes came from %3's captions.")
            .arg(QString::number(shownMinutes, 'f', 0), QString::number(shownTotal, 'f', 0), app)
    };
}

} // namespace lumavert::CaptionsSavingNote
