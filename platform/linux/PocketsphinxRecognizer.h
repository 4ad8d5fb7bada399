#pragma once

#include "platform/OnDeviceRecognizer.h"

namespace lumavert {

// On-device speech through pocketsphinx and the acoustic and language models Debian installs
// (pocketsphinx-en-us). A model folder "en-us" holding "en-us/", "en-us.lm.bin" and
// "cmudict-en-us.dict" serves the locale "en_US". Nothing is downloaded.
class PocketsphinxRecognizer final : public OnDeviceRecognizer
{
public:
    explicit PocketsphinxRecognizer(
        QString modelRoot = QStringLiteral("/usr/share/pocketsphinx/model"));

    QStringList supportedLocales() override;
    std::optional<QString> supportedLocale(const QString& identifier) override;
    tl::expected<QStringList, QString> recognize(
        const QString& locale, std::span<const qint16> samples, const CancelToken& cancel) override;

private:
    struct Model
    {
        QString locale;
        QString acoustic;
        QString language;
        QString dictionary;
    };
    std::vector<Model> models() const;

    QString m_root;
};

} // namespace lumavert
