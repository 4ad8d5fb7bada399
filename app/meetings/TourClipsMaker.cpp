// Makes the guided tour's narration and the demo colleague's call audio with espeak-ng: twelve
// narration clips per language and, per language, the colleague reading the script's lines at
// their times. Usage: lumavert-tour-clips NARRATION FOLDER, where NARRATION holds one clip a line:
// language, clip index, text.
#include "app/meetings/TourClips.h"
#include "app/styles/TourScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

using lumavert::AudioPlayer;
using lumavert::TourClips;
using lumavert::TourScript;

QString voiceOf(TourScript::Language language)
{
    return language == TourScript::Language::persian ? QStringLiteral("fa")
                                                     : QStringLiteral("en-us");
}

bool speak(const QString& voice, const QString& text, int wordsPerMinute, const QString& path)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
        { QStringLiteral("-v"), voice, QStringLiteral("-s"), QString::number(wordsPerMinute),
            QStringLiteral("-w"), path, text });
    return espeak.waitForFinished(60000) && espeak.exitStatus() == QProcess::NormalExit
        && espeak.exitCode() == 0;
}

QByteArray wav(const AudioPlayer::Sound& sound)
{
    QByteArray out;
    const auto put32 = [&](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        out.append(bytes, 4);
    };
    const auto put16 = [&](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        out.append(bytes, 2);
    };
    out.append("RIFF");
    put32(quint32(36 + sound.samples.size()));
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(quint16(sound.channels));
    put32(quint32(sound.sampleRate));
    put32(quint32(sound.sampleRate * sound.channels * 2));
    put16(quint16(sound.channels * 2));
    put16(16);
    out.append("data");
    put32(quint32(sound.samples.size()));
    out.append(sound.samples);
    return out;
}

// The colleague reading every line from its start, sped up where a line would overrun its end.
bool makeCall(const TourScript& script, const QString& folder, const QTemporaryDir& scratch)
{
    std::vector<qint32> mix;
    int rate = 0;
    for (qsizetype i = 0; i < script.lines.size(); ++i) {
        const TourScript::Line& line = script.lines.at(i);
        const QString path = scratch.filePath(QStringLiteral("line-%1.wav").arg(i));
        std::shared_ptr<const AudioPlayer::Sound> clip;
        for (int speed = 170; speed <= 340; speed += 30) {
            if (!speak(voiceOf(script.language), line.text, speed, path))
                return false;
            clip = TourClips::readWav(path);
            if (!clip || clip->channels != 1)
                return false;
            const double seconds = double(clip->samples.size()) / 2.0 / clip->sampleRate;
            if (seconds <= line.end - line.start + 0.2)
                break;
        }
        rate = clip->sampleRate;
        const auto from = qsizetype(std::llround(line.start * rate));
        const qsizetype count = clip->samples.size() / 2;
        if (qsizetype(mix.size()) < from + count)
            mix.resize(size_t(from + count), 0);
        const auto* data = reinterpret_cast<const uchar*>(clip->samples.constData());
        for (qsizetype s = 0; s < count; ++s)
            mix[size_t(from + s)] += qFromLittleEndian<qint16>(data + 2 * s);
    }
    if (rate == 0)
        return false;
    AudioPlayer::Sound sound;
    sound.sampleRate = rate;
    sound.channels = 1;
    sound.samples.resize(qsizetype(mix.size()) * 2);
    auto* out = reinterpret_cast<uchar*>(sound.samples.data());
    for (size_t s = 0; s < mix.size(); ++s)
        qToLittleEndian(qint16(std::clamp(mix[s], -32768, 32767)), out + 2 * s);
    QFile file(QDir(folder).filePath(script.audio + QStringLiteral(".wav")));
    return file.open(QIODevice::WriteOnly) && file.write(wav(sound)) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 3) {
        err << "usage: lumavert-tour-clips NARRATION FOLDER\n";
        return 2;
    }
    QFile lines(app.arguments().at(1));
    const QString folder = app.arguments().at(2);
    QTemporaryDir scratch;
    if (!lines.open(QIODevice::ReadOnly | QIODevice::Text) || !QDir().mkpath(folder)
        || !scratch.isValid()) {
        err << "cannot read the narration or write into " << folder << "\n";
        return 1;
    }
    for (const QString& line : QString::fromUtf8(lines.readAll()).split(u'\n')) {
        const QStringList parts = line.split(u' ');
        if (line.startsWith(u'#') || parts.size() < 3)
            continue;
        const auto language = TourScript::languageFromRaw(parts.at(0));
        bool number = false;
        const int index = parts.at(1).toInt(&number);
        if (!language || !number) {
            err << "cannot read the narration line: " << line << "\n";
            return 1;
        }
        const QString path = QDir(folder).filePath(
            TourClips::narrationName(*language, index) + QStringLiteral(".wav"));
        if (!speak(voiceOf(*language), parts.mid(2).join(u' '), 170, path)) {
            err << "espeak-ng failed for " << path << "\n";
            return 1;
        }
    }
    for (const TourScript* script : { &TourScript::english(), &TourScript::persian() }) {
        if (!makeCall(*script, folder, scratch)) {
            err << "the call audio of " << script->audio << " was not made\n";
            return 1;
        }
    }
    return 0;
}
