#pragma once

#include "base/TranscriptionServicing.h"
#include "core/history/HistoryStore.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lumavert {

// Finishes, at launch, the sessions that a quit or crash cut off: the newest is transcribed
// again, older ones are parked for the retry queue, and those without audio are marked failed.
// A recovered transcript lands in the history only; it is never typed anywhere.
class RecoveryScanner final : public QObject
{
    Q_OBJECT
public:
    static inline const QString recoveredNotice
        = QStringLiteral("Recovered your last dictation — it's in History");

    RecoveryScanner(std::shared_ptr<HistoryStore> store,
        std::shared_ptr<TranscriptionServicing> transcription, Clock& clock = Clock::system(),
        QObject* parent = nullptr);

    // The mark of a session whose audio is being read for a transcription at launch or by the
    // retry queue: set before the read and cleared after it. Found at a later launch, it means
    // that reading ended the process, and the session's audio is not to be read again.
    static bool markReading(const QString& sessionFolder);
    static void clearReading(const QString& sessionFolder);
    static bool readingEndedTheProcess(const QString& sessionFolder);
    // The error code of a session given up for that reason.
    static inline const QString crashedCode = QStringLiteral("recovery_crashed");

    // One pass; never fails. Only sessions that started before the pass began count as
    // interrupted, so a dictation started meanwhile is left alone.
    QCoro::Task<void> scan();

signals:
    // With the sentence to show when the newest interrupted session was recovered.
    void recovered(const QString& notice);

private:
    QCoro::Task<void> recoverNewest(DictationRecord row, SessionMeta meta, QString folder);
    void notifyRecovered();

    std::shared_ptr<HistoryStore> m_store;
    std::shared_ptr<TranscriptionServicing> m_transcription;
    Clock& m_clock;
};

} // namespace lumavert
