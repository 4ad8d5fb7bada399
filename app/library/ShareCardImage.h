#pragma once

#include <QByteArray>
#include <QString>

#include <tl/expected.hpp>

#include <optional>

namespace lumavert {

// A rendered share card as it leaves the program: PNG bytes and the name it is offered under.
// Files handed to other programs go to a private folder of their own per export, under
// "Lumavert/LumavertShare" in the user's runtime folder (the cache folder when that is missing
// or not private), never the shared temporary folder; all of them go at the next launch.
struct ShareCardImage
{
    QByteArray png;
    QString fileName;
    bool operator==(const ShareCardImage&) const = default;

    static inline const QString mimeType = QStringLiteral("image/png");

    // Writes the bytes to a fresh folder and returns the file's path, or the reason it failed.
    tl::expected<QString, QString> writeTemporaryFile() const;
    // Deletes the whole share folder; never follows a link and never fails.
    static void removeTemporaryFiles();
    // The folder the exports go under; none when no private place can be made.
    static std::optional<QString> shareFolder();
    // The folder that holds it ("…/Lumavert"), whether or not it exists.
    static std::optional<QString> appFolder();
};

} // namespace lumavert
