#include "app/transcribe/TranscribeAudio.h"

#include "base/HandOver.h"
#include "core/meetings/FFmpeg.h"
#include "platform/FileDialogs.h"
#include "platform/MediaSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <qcoro/qcorofuture.h>

namespace lumavert {

DecoderPlayableCheck::DecoderPlayableCheck(std::shared_ptr<MediaSandbox> sandbox)
    : m_sandbox(std::move(sandbox))
{
}

bool DecoderPlayableCheck::hasPlayableAudio(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !m_sandbox)
        return false;
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const auto known = m_answers.constFind(path);
    if (known != m_answers.constEnd() && known->size == size && known->modified == modified)
        return known->playable;
    const auto probed = FFmpeg::probe(*m_sandbox, path);
    const bool playable = probed.has_value() && !probed->audio.empty();
    m_answers.insert(path, Answer { size, modified, playable });
    return playable;
}

TranscribeAudio::TranscribeAudio(Services services)
    : m_services(std::move(services))
{
}

QString TranscribeAudio::keptCopyPath(const Meeting& meeting) const
{
    return m_services.store.fileURL(meeting.id, QString::fromLatin1(keptCopyName));
}

std::optional<QString> TranscribeAudio::playableAudioURL(
    const Meeting& meeting, bool allowImportedCopy) const
{
    if (hasKeptAudio(meeting))
        return keptCopyPath(meeting);
    if (!meeting.sourcePath || meeting.sourcePath->isEmpty())
        return std::nullopt;
    const QString source = *meeting.sourcePath;
    if (!QFileInfo(source).isFile())
        return std::nullopt;
    if (!allowImportedCopy && isInside(source, m_services.importsFolder))
        return std::nullopt;
    if (!m_services.playable || !m_services.playable->hasPlayableAudio(source))
        return std::nullopt;
    return source;
}

bool TranscribeAudio::isKeptAudioName(const QString& name)
{
    static const QSet<QString> extensions { QStringLiteral("m4a"), QStringLiteral("caf"),
        QStringLiteral("raw"), QStringLiteral("wav"), QStringLiteral("flac"),
        QStringLiteral("pcm") };
    if (name.contains(QLatin1String(".partial")))
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && extensions.contains(name.mid(dot + 1).toLower());
}

QStringList TranscribeAudio::keptAudioFiles(const Meeting& meeting) const
{
    const QDir folder(m_services.store.folderURL(meeting.id));
    QStringList files;
    const QStringList names = folder.entryList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (isKeptAudioName(name))
            files.append(folder.filePath(name));
    }
    return files;
}

bool TranscribeAudio::hasKeptAudio(const Meeting& meeting) const
{
    return QFileInfo(keptCopyPath(meeting)).isFile();
}

bool TranscribeAudio::isEligible(const Meeting& meeting)
{
    return meeting.kind() != Meeting::Kind::meeting
        && meeting.status.value == Meeting::Status::Case::ready;
}

void TranscribeAudio::deleteKeptAudio(const Meeting& meeting)
{
    const std::optional<Meeting> stored = m_services.store.load(meeting.id);
    if (!stored || !isEligible(*stored))
        return;
    if (m_services.voice)
        m_services.voice->stopPlayback();
    for (const QString& file : keptAudioFiles(*stored))
        QFile::remove(file);
    m_services.store.update(meeting.id, [](Meeting& changed) { changed.audioRemoved = true; });
}

QCoro::Task<> TranscribeAudio::saveAudio(Meeting meeting)
{
    if (!hasKeptAudio(meeting) || !m_services.dialogs)
        co_return;
    const QString source = keptCopyPath(meeting);
    const std::shared_ptr<FileDialogs> dialogs = m_services.dialogs;
    std::vector<FileDialogs::Filter> filters { FileDialogs::Filter { QStringLiteral("MPEG-4 audio"),
        { QStringLiteral("*.m4a") }, { QStringLiteral("audio/mp4") } } };
    const QString name = meeting.exportFileName() + QStringLiteral(".m4a");
    const std::optional<QString> target
        = co_await dialogs->saveFile(QStringLiteral("Save Audio"), name, std::move(filters));
    if (!target || target->isEmpty())
        co_return;
    // Hours of audio: the copy runs off the main thread. Nothing of `this` is touched after.
    const QString to = *target;
    QFuture<bool> copying = runInPool([source, to] { return copyReplacing(source, to); });
    co_await copying;
}

bool TranscribeAudio::copyReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (QDir::cleanPath(QFileInfo(source).absoluteFilePath())
            == QDir::cleanPath(QFileInfo(target).absoluteFilePath())
        || !in.open(QIODevice::ReadOnly))
        return false;
    // The old file stays until the new one is whole: a failed copy loses nothing.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            out.commit();
            return false;
        }
    }
    return out.commit();
}

void TranscribeAudio::purgeKeptAudio(const std::vector<Meeting>& meetings)
{
    for (const Meeting& meeting : meetings) {
        if (isEligible(meeting))
            deleteKeptAudio(meeting);
    }
}

int TranscribeAudio::itemsWithKeptAudioCount(const std::vector<Meeting>& meetings) const
{
    int count = 0;
    for (const Meeting& meeting : meetings) {
        if (isEligible(meeting) && !keptAudioFiles(meeting).isEmpty())
            ++count;
    }
    return count;
}

bool TranscribeAudio::isInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const auto resolved = [](const QString& name) {
        const QString canonical = QFileInfo(name).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(name).absoluteFilePath())
                                   : canonical;
    };
    const QString inner = resolved(path);
    const QString outer = resolved(folder);
    return inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
}

} // namespace lumavert
