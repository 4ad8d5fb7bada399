#pragma once

#include "platform/OnDeviceRecognizer.h"

#include <QMap>

#include <atomic>
#include <functional>
#include <mutex>

namespace lumavert {

// A recognizer that answers what the test set, after an optional wait that ends early when
// cancelled.
class FakeOnDeviceRecognizer final : public OnDeviceRecognizer
{
public:
    QStringList supportedLocales() override;
    std::optional<QString> supportedLocale(const QString& identifier) override;
    tl::expected<QStringList, QString> recognize(
        const QString& locale, std::span<const qint16> samples, const CancelToken& cancel) override;

    void setLocales(QStringList locales);
    // Maps a requested identifier to the locale answered as its equivalent.
    void setEquivalent(const QString& identifier, const QString& locale);
    void setAnswer(tl::expected<QStringList, QString> answer);
    // Blocks each recognition this long (wall time) unless cancelled first.
    void setDelayMs(int ms);

    int recognitions() const { return m_recognitions.load(); }
    QString lastLocale() const;
    qsizetype lastSampleCount() const;
    bool lastWasCancelled() const { return m_lastCancelled.load(); }

private:
    mutable std::mutex m_mutex;
    QStringList m_locales;
    QMap<QString, QString> m_equivalents;
    tl::expected<QStringList, QString> m_answer = QStringList {};
    int m_delayMs = 0;
    QString m_lastLocale;
    qsizetype m_lastSamples = 0;
    std::atomic<int> m_recognitions { 0 };
    std::atomic<bool> m_lastCancelled { false };
};

} // namespace lumavert
