#include "platform/fake/FakeOnDeviceRecognizer.h"

#include <condition_variable>

namespace lumavert {

QStringList FakeOnDeviceRecognizer::supportedLocales()
{
    std::lock_guard lock(m_mutex);
    return m_locales;
}

std::optional<QString> FakeOnDeviceRecognizer::supportedLocale(const QString& identifier)
{
    std::lock_guard lock(m_mutex);
    if (m_equivalents.contains(identifier))
        return m_equivalents.value(identifier);
    if (m_locales.contains(identifier))
        return identifier;
    return std::nullopt;
}

tl::expected<QStringList, QString> FakeOnDeviceRecognizer::recognize(
    const QString& locale, std::span<const qint16> samples, const CancelToken& cancel)
{
    int delay = 0;
    tl::expected<QStringList, QString> answer;
    {
        std::lock_guard lock(m_mutex);
        m_lastLocale = locale;
        m_lastSamples = qsizetype(samples.size());
        delay = m_delayMs;
        answer = m_answer;
    }
    ++m_recognitions;
    if (delay > 0) {
        std::mutex waitMutex;
        std::condition_variable woken;
        const int id = cancel.onCancel([&] {
            std::lock_guard lock(waitMutex);
            woken.notify_all();
        });
        std::unique_lock lock(waitMutex);
        woken.wait_for(
            lock, std::chrono::milliseconds(delay), [&] { return cancel.isCancelled(); });
        lock.unlock();
        cancel.removeCallback(id);
    }
    m_lastCancelled = cancel.isCancelled();
    if (cancel.isCancelled())
        return tl::unexpected(QStringLiteral("cancelled"));
    return answer;
}

void FakeOnDeviceRecognizer::setLocales(QStringList locales)
{
    std::lock_guard lock(m_mutex);
    m_locales = std::move(locales);
}

void FakeOnDeviceRecognizer::setEquivalent(const QString& identifier, const QString& locale)
{
    std::lock_guard lock(m_mutex);
    m_equivalents.insert(identifier, locale);
}

void FakeOnDeviceRecognizer::setAnswer(tl::expected<QStringList, QString> answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

void FakeOnDeviceRecognizer::setDelayMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_delayMs = ms;
}

QString FakeOnDeviceRecognizer::lastLocale() const
{
    std::lock_guard lock(m_mutex);
    return m_lastLocale;
}

qsizetype FakeOnDeviceRecognizer::lastSampleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_lastSamples;
}

} // namespace lumavert
