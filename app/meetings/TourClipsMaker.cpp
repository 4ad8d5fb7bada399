// Makes the guided tour's narration and the demo colleague's call audio with espeak-ng: twelve
// narration clips per language and, per language, the colleague reading the script's lines at
// their times. Usage: lumavert-tour-clips FOLDER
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

const QStringList englishNarration {
    QStringLiteral(
        "This is a quick tour of meeting notes. A pretend call plays right here on your screen."),
    QStringLiteral("Here is the call. Maya, a colleague, is about to give a launch update."),
    QStringLiteral("When a call starts, Lumavert offers to take notes. One click is all it takes."),
    QStringLiteral("While it listens, this small island shows that the meeting is recorded."),
    QStringLiteral("The notepad opens beside the call. Type your own notes here while you talk."),
    QStringLiteral("The transcript shows what is said, as it is said."),
    QStringLiteral(
        "Missed something? Ask what you missed, and get a short answer from the call so far."),
    QStringLiteral("You can ask anything about the meeting while it goes on."),
    QStringLiteral("When the call ends, stop the recording. Your notes are written for you."),
    QStringLiteral("Here is the summary: the key points, the decisions and the next steps."),
    QStringLiteral(
        "Every meeting is kept in your library, found by its title, notes and transcript."),
    QStringLiteral("That's the tour. Your next real call will offer to take notes."),
};

const QStringList persianNarration {
    QStringLiteral("این یک گشت کوتاه در یادداشت‌های جلسه است. یک تماس نمایشی همین‌جا روی "
                   "صفحه‌تان پخش می‌شود."),
    QStringLiteral("این تماس است. مایا، یکی از همکاران، می‌خواهد خبرهای لانچ را "
                   "بگوید."),
    QStringLiteral("وقتی تماسی شروع می‌شود، لوماورت پیشنهاد می‌دهد یادداشت بردارد. فقط یک کلیک "
                   "لازم است."),
    QStringLiteral("تا وقتی گوش می‌دهد، این جزیره‌ی کوچک نشان می‌دهد که جلسه ضبط "
                   "می‌شود."),
    QStringLiteral("دفترچه کنار تماس باز می‌شود. یادداشت‌های خودتان را همین‌جا "
                   "بنویسید."),
    QStringLiteral(
        "متن جلسه، گفته‌ها را همان لحظه نشان می‌دهد."),
    QStringLiteral("چیزی را از دست دادید؟ بپرسید چه گذشت و پاسخی کوتاه بگیرید."),
    QStringLiteral(
        "در طول جلسه هر چیزی درباره‌اش می‌توانید بپرسید."),
    QStringLiteral("وقتی تماس تمام شد، ضبط را متوقف کنید. یادداشت‌ها برایتان نوشته "
                   "می‌شوند."),
    QStringLiteral("این خلاصه است: نکته‌های اصلی، تصمیم‌ها و قدم‌های "
                   "بعدی."),
    QStringLiteral("هر جلسه در کتابخانه‌تان می‌ماند و با عنوان، یادداشت و متنش پیدا "
                   "می‌شود."),
    QStringLiteral("گشت تمام شد. تماس واقعی بعدی پیشنهاد یادداشت‌برداری "
                   "می‌دهد."),
};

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
            const double seconds = double(clip->samples.size() / 2) / clip->sampleRate;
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
    if (app.arguments().size() != 2) {
        err << "usage: lumavert-tour-clips FOLDER\n";
        return 2;
    }
    const QString folder = app.arguments().at(1);
    QTemporaryDir scratch;
    if (!QDir().mkpath(folder) || !scratch.isValid()) {
        err << "cannot write into " << folder << "\n";
        return 1;
    }
    for (const TourScript* script : { &TourScript::english(), &TourScript::persian() }) {
        const QStringList& narration = script->language == TourScript::Language::persian
            ? persianNarration
            : englishNarration;
        for (int index = 0; index < narration.size(); ++index) {
            const QString path = QDir(folder).filePath(
                TourClips::narrationName(script->language, index) + QStringLiteral(".wav"));
            if (!speak(voiceOf(script->language), narration.at(index), 170, path)) {
                err << "espeak-ng failed for " << path << "\n";
                return 1;
            }
        }
        if (!makeCall(*script, folder, scratch)) {
            err << "the call audio of " << script->audio << " was not made\n";
            return 1;
        }
    }
    return 0;
}
