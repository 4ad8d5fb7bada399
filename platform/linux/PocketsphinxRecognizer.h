#pragma once

#include "platform/LazyLibrary.h"
#include "platform/OnDeviceRecognizer.h"

#include <memory>
#include <mutex>

namespace lumavert {

// On-device speech through pocketsphinx and the acoustic and language models Debian installs
// (pocketsphinx-en-us). A model folder "en-us" holding "en-us/", "en-us.lm.bin" and
// "cmudict-en-us.dict" serves the locale "en_US". Nothing is downloaded. The library is opened
// when a locale is first asked for; without it no locale is supported.
class PocketsphinxRecognizer final : public OnDeviceRecognizer
{
public:
    // `library`: the file name to open; null for the one the build was made against.
    explicit PocketsphinxRecognizer(
        QString modelRoot = QStringLiteral("/usr/share/pocketsphinx/model"),
        const char* library = nullptr);
    ~PocketsphinxRecognizer() override;

    QStringList supportedLocales() override;
    std::optional<QString> supportedLocale(const QString& identifier) override;
    tl::expected<QStringList, QString> recognize(
        const QString& locale, std::span<const qint16> samples, const CancelToken& cancel) override;

    struct Api;

private:
    const Api* api();

    struct Model
    {
        QString locale;
        QString acoustic;
        QString language;
        QString dictionary;
    };
    std::vector<Model> models() const;

    QString m_root;
    LazyLibrary m_library;
    std::once_flag m_resolved;
    std::unique_ptr<Api> m_api;
};

} // namespace lumavert
