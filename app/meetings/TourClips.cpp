#include "app/meetings/TourClips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace lumavert {

TourClips::TourClips(std::shared_ptr<AudioPlayer> narrator, std::shared_ptr<AudioPlayer> colleague,
    std::optional<QString> folder)
    : m_narrator(std::move(narrator))
    , m_colleague(std::move(colleague))
    , m_folder(std::move(folder))
{
}

QString TourClips::narrationName(TourScript::Language language, int index)
{
    return QStringLiteral("tour-narr-%1-%2")
        .arg(TourScript::rawValue(language))
        .arg(index, 2, 10, QLatin1Char('0'));
}

std::shared_ptr<const AudioPlayer::Sound> TourClips::readWav(const QString& path)
{
    QFile file(path);
    // A clip of a few minutes at most; anything larger is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64LL * 1024 * 1024)
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return nullptr;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        // An unfinished header (a streamed file) gives the data chunk a size of all ones.
        const qsizetype length = std::min<qsizetype>(qsizetype(size), bytes.size() - body);
        if (id == "fmt " && length >= 16) {
            const auto* fmt = bytes.constData() + body;
            if (qFromLittleEndian<quint16>(fmt) != 1)
                return nullptr;
            channels = qFromLittleEndian<quint16>(fmt + 2);
            rate = int(qFromLittleEndian<quint32>(fmt + 4));
            bits = qFromLittleEndian<quint16>(fmt + 14);
        } else if (id == "data") {
            if (channels < 1 || channels > 8 || rate < 8000 || rate > 192000 || bits != 16)
                return nullptr;
            auto sound = std::make_shared<AudioPlayer::Sound>();
            sound->sampleRate = rate;
            sound->channels = channels;
            sound->samples = bytes.mid(body, length - length % (2 * channels));
            return sound;
        }
        at = body + length + (length % 2);
    }
    return nullptr;
}

float TourClips::powerAt(const AudioPlayer::Sound& sound, double seconds)
{
    const qsizetype frameBytes = 2 * qsizetype(sound.channels);
    if (frameBytes <= 0 || sound.sampleRate <= 0)
        return -160;
    const qsizetype frames = sound.samples.size() / frameBytes;
    const qsizetype from = std::clamp<qsizetype>(qsizetype(seconds * sound.sampleRate), 0, frames);
    const qsizetype to = std::min(frames, from + sound.sampleRate / 20);
    if (to <= from)
        return -160;
    double sum = 0;
    const auto* data = reinterpret_cast<const uchar*>(sound.samples.constData());
    for (qsizetype frame = from; frame < to; ++frame) {
        const double sample
            = double(qFromLittleEndian<qint16>(data + frame * frameBytes)) / 32768.0;
        sum += sample * sample;
    }
    const double rms = std::sqrt(sum / double(to - from));
    return rms <= 1e-8 ? -160.0f : float(20.0 * std::log10(rms));
}

std::optional<QString> TourClips::locate(const QString& name) const
{
    const QString file = name + QStringLiteral(".wav");
    if (m_folder) {
        const QString path = QDir(*m_folder).filePath(file);
        return QFileInfo::exists(path) ? std::optional(path) : std::nullopt;
    }
    const QString found = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("lumavert/Tour/") + file);
    if (!found.isEmpty())
        return found;
    const QString beside
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tour/") + file);
    return QFileInfo::exists(beside) ? std::optional(beside) : std::nullopt;
}

bool TourClips::playNarration(TourScript::Language language, int index)
{
    m_narrating = false;
    const auto path = locate(narrationName(language, index));
    const auto sound = path ? readWav(*path) : nullptr;
    if (!sound || !m_narrator || !m_narrator->play(sound, 0))
        return false;
    m_narrating = true;
    return true;
}

bool TourClips::narrating() const
{
    return m_narrating && m_narrator && m_narrator->isPlaying();
}

void TourClips::stopNarration()
{
    m_narrating = false;
    if (m_narrator)
        m_narrator->stop();
}

bool TourClips::startColleague(const TourScript& script)
{
    m_calling = false;
    const auto path = locate(script.audio);
    m_call = path ? readWav(*path) : nullptr;
    if (!m_call || !m_colleague || !m_colleague->play(m_call, 0))
        return false;
    m_calling = true;
    return true;
}

bool TourClips::colleaguePlaying() const
{
    return m_calling && m_colleague && m_colleague->isPlaying();
}

double TourClips::colleagueTime() const
{
    return m_calling && m_colleague ? m_colleague->position() : 0;
}

float TourClips::colleaguePower() const
{
    return m_call ? powerAt(*m_call, colleagueTime()) : -160;
}

void TourClips::fadeColleague(float volume, double)
{
    // The player has no volume of its own: the rest of the call is played again, quieter.
    if (!colleaguePlaying())
        return;
    const double at = colleagueTime();
    auto quieter = std::make_shared<AudioPlayer::Sound>(*m_call);
    auto* data = reinterpret_cast<uchar*>(quieter->samples.data());
    for (qsizetype i = 0; i + 1 < quieter->samples.size(); i += 2) {
        const auto scaled
            = qint16(std::lround(double(qFromLittleEndian<qint16>(data + i)) * volume));
        qToLittleEndian<qint16>(scaled, data + i);
    }
    m_call = quieter;
    m_colleague->play(m_call, at);
}

void TourClips::stopColleague()
{
    m_calling = false;
    if (m_colleague)
        m_colleague->stop();
}

} // namespace lumavert
