#include "app/dictation/OnDeviceSpeech.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/PcmAudioFile.h"
#include "core/foundation/FirstWithin.h"
#include "core/foundation/SettingsStore.h"
#include "platform/LanguageIdentifier.h"
#include "platform/UserDefaults.h"

#include <QLocale>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace lumavert {
namespace {

const QString kPreparedAt = QStringLiteral("offlineSpeechPreparedAt");
const QString kReservedLocale = QStringLiteral("offlineSpeechReservedLocale");

std::optional<QString> languageOf(const QString& text)
{
    const auto hypotheses = LanguageIdentifier::current()->hypotheses(text, 1);
    if (hypotheses.empty())
        return std::nullopt;
    return hypotheses.front().language;
}

} // namespace

OnDeviceSpeech& OnDeviceSpeech::shared()
{
    static OnDeviceSpeech speech(OnDeviceRecognizer::current(), Clock::system());
    return speech;
}

OnDeviceSpeech::OnDeviceSpeech(std::shared_ptr<OnDeviceRecognizer> recognizer, Clock& clock)
    : m_recognizer(std::move(recognizer))
    , m_clock(clock)
    , m_currentLocale([] { return QLocale::system().name(); })
{
}

bool OnDeviceSpeech::isSpokenRequest(const std::optional<QString>& errorCode)
{
    const QString code = errorCode.value_or(QString());
    for (const char* prefix : { "ask", "reply", "voice_edit", "agent", "instruction" }) {
        if (code.startsWith(QLatin1String(prefix)))
            return true;
    }
    return code == QLatin1String("dictated_reply");
}

QString OnDeviceSpeech::joined(const QStringList& finals)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return finals.join(QLatin1Char(' '))
        .split(whitespace, Qt::SkipEmptyParts)
        .join(QLatin1Char(' '));
}

std::optional<QString> OnDeviceSpeech::chooseLocale() const
{
    QStringList texts;
    int looked = 0;
    for (const DictationRecord& record : m_recentRecords()) {
        if (isSpokenRequest(record.errorCode))
            continue;
        if (looked++ == 30)
            break;
        if (record.rawTranscript)
            texts.append(*record.rawTranscript);
    }
    const auto language = OfflineFallback::dominantLanguage(texts, languageOf);
    if (!language)
        return std::nullopt;
    const QString current = m_currentLocale();
    const QString region = current.section(QLatin1Char('_'), 1, 1).section(QLatin1Char('.'), 0, 0);
    if (!region.isEmpty()) {
        const auto equivalent
            = m_recognizer->supportedLocale(*language + QLatin1Char('_') + region);
        if (equivalent && equivalent->section(QLatin1Char('_'), 0, 0) == *language)
            return equivalent;
    }
    const QStringList supported = m_recognizer->supportedLocales();
    const auto first = std::find_if(supported.begin(), supported.end(),
        [&](const QString& locale) { return locale.section(QLatin1Char('_'), 0, 0) == *language; });
    if (first == supported.end())
        return std::nullopt;
    return *first;
}

QCoro::Task<std::optional<OnDeviceTranscript>> OnDeviceSpeech::transcribe(QString audioPath)
{
    if (!SettingsStore().offlineTyping())
        co_return std::nullopt;
    const auto locale = chooseLocale();
    if (!locale)
        co_return std::nullopt;
    const qint64 started = m_clock.monotonicMs();
    const QString chosen = *locale;
    auto racing = firstWithin<std::optional<OnDeviceTranscript>>(
        m_clock, timeLimitSeconds, [this, audioPath, chosen](CancelToken token) {
            return transcribeFile(audioPath, chosen, token);
        });
    const auto raced = co_await racing;
    const std::optional<OnDeviceTranscript> transcript = raced ? *raced : std::nullopt;
    qCInfo(Log::transcription()).noquote()
        << QStringLiteral("on-device speech: %1 in %2s (%3)")
               .arg(transcript ? QStringLiteral("text") : QStringLiteral("nothing"))
               .arg(double(m_clock.monotonicMs() - started) / 1000.0, 0, 'f', 2)
               .arg(chosen);
    co_return transcript;
}

QCoro::Task<std::optional<OnDeviceTranscript>> OnDeviceSpeech::transcribeFile(
    QString audioPath, QString locale, CancelToken cancel)
{
    auto recognizer = m_recognizer;
    auto working = runInPool(
        [recognizer, audioPath, locale, cancel]() -> tl::expected<QStringList, QString> {
            const auto speech = PcmAudioFile::readMono(audioPath, OnDeviceRecognizer::sampleRate);
            if (!speech)
                return tl::unexpected(speech.error());
            return recognizer->recognize(locale, *speech, cancel);
        });
    co_await working;
    const auto finals = working.result();
    if (!finals) {
        qCInfo(Log::transcription()).noquote()
            << QStringLiteral("on-device speech failed: %1").arg(finals.error());
        co_return std::nullopt;
    }
    const QString text = joined(*finals);
    if (text.isEmpty())
        co_return std::nullopt;
    co_return OnDeviceTranscript { text, QStringLiteral("on-device/") + locale };
}

void OnDeviceSpeech::prepareIfNeeded()
{
    if (!SettingsStore().offlineTyping())
        return;
    const auto preparedAt = UserDefaults::standard()->date(kPreparedAt);
    if (preparedAt && preparedAt->secsTo(m_clock.now()) <= 86'400)
        return;
    // Nothing is fetched on this system, so the network path does not matter.
    prepare();
}

void OnDeviceSpeech::prepare()
{
    const auto locale = chooseLocale();
    if (!locale)
        return;
    // A chosen locale has its model installed; recording it is all that reserving means here.
    auto defaults = UserDefaults::standard();
    if (defaults->string(kReservedLocale) != *locale)
        defaults->set(kReservedLocale, *locale);
    defaults->set(kPreparedAt, m_clock.now());
}

} // namespace lumavert
