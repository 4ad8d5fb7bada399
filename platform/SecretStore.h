#pragma once

#include "base/SecretBytes.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <tl/expected.hpp>

#include <memory>
#include <optional>

namespace lumavert {

// The user's keyring: secrets found by a set of attributes. Stands in for the keychain.
class SecretStore
{
public:
    using Attributes = QMap<QString, QString>;

    struct Error
    {
        enum class Kind {
            // No keyring answers (no session bus, no Secret Service).
            unavailable,
            // The keyring answered but refused or failed the request.
            failed,
        };
        Kind kind = Kind::failed;
        // A description for the log; never holds a secret.
        QString message;
        bool operator==(const Error&) const = default;
    };

    virtual ~SecretStore() = default;

    // The secret of an item with exactly these attributes; nothing when there is none.
    virtual tl::expected<std::optional<SecretBytes>, Error> lookup(const Attributes& attributes)
        = 0;
    // Stores the secret in the default collection, replacing an item with the same attributes
    // there. A keyring without one is asked to create it, which lets the desktop ask the user
    // (and blocks until they answer). Answers an identifier of the stored item.
    virtual tl::expected<QString, Error> store(
        const Attributes& attributes, const QString& label, QByteArrayView secret)
        = 0;
    // Removes every item with these attributes, in any collection, except the item `keep` (an
    // identifier from store()). Answers how many were removed.
    virtual tl::expected<int, Error> remove(const Attributes& attributes, const QString& keep = {})
        = 0;

    // The process's keyring. Until start-up installs one, every call fails as unavailable: a
    // secret must never silently land somewhere that forgets it.
    static std::shared_ptr<SecretStore> current();
    static void install(std::shared_ptr<SecretStore> store);
};

} // namespace lumavert
