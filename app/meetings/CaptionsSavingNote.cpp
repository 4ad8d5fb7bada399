#include "app/meetings/CaptionsSavingNote.h"

#include "core/meetings/MeetingStore.h"
#include "platform/UserDefaults.h"

#include <QVariantMap>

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

} // namespace lumavert::CaptionsSavingNote
