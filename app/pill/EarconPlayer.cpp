#include "app/pill/EarconPlayer.h"

#include "base/Log.h"
#include "core/foundation/SettingsStore.h"

#include <QFile>
#include <QtEndian>

namespace lumavert {

EarconPlayer::EarconPlayer(QObject* parent, std::shared_ptr<CuePlayer> player)
    : QObject(parent)
    , m_player(player ? std::move(player) : CuePlayer::current())
{
    for (std::size_t i = 0; i < allEarcons.size(); ++i)
        m_sounds[i] = load(resource(allEarcons[i]));
}

void EarconPlayer::play(Earcon earcon)
{
    if (!SettingsStore().soundsEnabled())
        return;
    if (const auto& sound = m_sounds[std::size_t(earcon)])
        m_player->play(sound);
}

QString EarconPlayer::resource(Earcon earcon)
{
    static const char* const names[]
        = { "start", "stop", "lock", "success", "cancel", "error", "celebration", "ready" };
    return QStringLiteral(":/earcons/") + QLatin1String(names[std::size_t(earcon)])
        + QStringLiteral(".wav");
}

std::shared_ptr<const CuePlayer::Sound> EarconPlayer::load(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        // A cue without its sound stays silent; the others play.
        qCCritical(Log::ui(), "EarconPlayer: missing %s",
            qUtf8Printable(resource.section(QLatin1Char('/'), -1)));
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return nullptr;
    auto sound = std::make_shared<CuePlayer::Sound>();
    bool pcm16 = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        if (size > bytes.size() - body)
            return nullptr;
        if (id == "fmt " && size >= 16) {
            const char* format = bytes.constData() + body;
            pcm16 = qFromLittleEndian<quint16>(format) == 1
                && qFromLittleEndian<quint16>(format + 14) == 16;
            sound->channels = qFromLittleEndian<quint16>(format + 2);
            sound->sampleRate = int(qFromLittleEndian<quint32>(format + 4));
        } else if (id == "data") {
            if (!pcm16 || sound->channels <= 0 || sound->sampleRate <= 0)
                return nullptr;
            sound->samples = bytes.mid(body, size - size % (2 * sound->channels));
            return sound;
        }
        at = body + qsizetype(size) + (size & 1);
    }
    return nullptr;
}

} // namespace lumavert
