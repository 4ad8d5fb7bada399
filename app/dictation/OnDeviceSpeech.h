#pragma once

#include "base/CancelToken.h"
#include "core/dictation/OfflineFallback.h"
#include "core/history/DictationRecord.h"
#include "platform/Clock.h"
#include "platform/OnDeviceRecognizer.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Typing offline: a dictation the cloud could not take is recognised on this computer, in the
// language the user has recently dictated in. Used on the main thread; recognition runs on a
// worker.
class OnDeviceSpeech
{
public:
    using RecentRecords = std::function<std::vector<DictationRecord>()>;
    static constexpr double timeLimitSeconds = 20;

    // Created on first use with the installed recognizer and the system clock.
    static OnDeviceSpeech& shared();

    OnDeviceSpeech(std::shared_ptr<OnDeviceRecognizer> recognizer, Clock& clock);

    // Newest first; the controller hands in the history's visible rows.
    void setRecentRecords(RecentRecords records) { m_recentRecords = std::move(records); }
    // The user's locale ("de_CH"); tests replace it.
    void setCurrentLocale(std::function<QString()> locale) { m_currentLocale = std::move(locale); }

    // Nothing when offline typing is off, no language can be chosen, or recognition fails or
    // runs out of time.
    QCoro::Task<std::optional<OnDeviceTranscript>> transcribe(QString audioPath);
    std::optional<QString> chooseLocale() const;
    QCoro::Task<std::optional<OnDeviceTranscript>> transcribeFile(
        QString audioPath, QString locale, CancelToken cancel);

    // At most once a day while offline typing is on: records the locale offline typing will use.
    void prepareIfNeeded();
    void prepare();

    // Rows of spoken requests (questions, replies, edits, commands) say nothing of the language
    // the user dictates in.
    static bool isSpokenRequest(const std::optional<QString>& errorCode);
    // Final texts on one line, single-spaced.
    static QString joined(const QStringList& finals);

private:
    std::shared_ptr<OnDeviceRecognizer> m_recognizer;
    Clock& m_clock;
    RecentRecords m_recentRecords = [] { return std::vector<DictationRecord> {}; };
    std::function<QString()> m_currentLocale;
};

} // namespace lumavert
