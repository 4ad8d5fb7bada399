#pragma once

#include "base/CancelToken.h"

#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <memory>
#include <optional>
#include <span>

namespace lumavert {

// Speech recognition on this computer, for typing while the cloud cannot be reached. Locales
// are identifiers such as "en_US"; a locale counts as installed when its model is present.
class OnDeviceRecognizer
{
public:
    static constexpr int sampleRate = 16000;

    virtual ~OnDeviceRecognizer() = default;

    // Locales whose model is installed, in the recognizer's order.
    virtual QStringList supportedLocales() = 0;
    // The installed locale equivalent to `identifier` (same language and region), if any.
    virtual std::optional<QString> supportedLocale(const QString& identifier) = 0;
    // The final texts of 16 kHz mono speech, fed in short chunks with `cancel` checked between
    // them. Blocks: call it from a worker thread. Fails with a description.
    virtual tl::expected<QStringList, QString> recognize(
        const QString& locale, std::span<const qint16> samples, const CancelToken& cancel)
        = 0;

    // The process's recognizer; one without locales until start-up installs one.
    static std::shared_ptr<OnDeviceRecognizer> current();
    static void install(std::shared_ptr<OnDeviceRecognizer> recognizer);
};

} // namespace lumavert
