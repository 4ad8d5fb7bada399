#pragma once

#include "platform/MediaSandbox.h"

#include <functional>

namespace lumavert {

// The decoder under bubblewrap: its own namespaces of every kind (so no network), a new session,
// no environment, no capabilities, and of the file system only read-only /usr, the library
// cache, the alternatives links, /proc and /dev.
class BwrapMediaSandbox final : public MediaSandbox
{
public:
    static constexpr const char* bwrapPath = "/usr/bin/bwrap";
    static constexpr const char* systemDecoder = "/usr/bin/ffmpeg";

    // What a top-level entry (/lib, /lib64, /bin) is on this machine: a link to its target, a
    // folder, or nothing.
    struct Entry
    {
        QString path;
        enum class Type { missing, link, folder } type = Type::missing;
        QString target;
    };
    static std::vector<Entry> readTopEntries();

    // The whole bwrap argument list for `decoder` (a resolved path) and its arguments.
    static QStringList sandboxArguments(
        const QString& decoder, const QStringList& arguments, const std::vector<Entry>& topEntries);

    // `applicationFolder`: where "ffmpeg" beside the executable is looked for; the running
    // program's folder when empty.
    explicit BwrapMediaSandbox(QString applicationFolder = {});

    std::optional<QString> decoderPath() override;
    MediaCommand launchCommand(const QString& decoder, const QStringList& arguments) override;
    std::unique_ptr<MediaProcess> start(
        const MediaCommand& command, int input, MediaOutput output) override;
    std::unique_ptr<MediaProcess> startEncoder(const MediaCommand& command, int output) override;

private:
    QString m_applicationFolder;
};

} // namespace lumavert
