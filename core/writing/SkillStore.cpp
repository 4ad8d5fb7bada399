#include "core/writing/SkillStore.h"
#include "base/SaveFile.h"

#include "base/Text.h"
#include "core/foundation/AppIdentity.h"
#include "core/writing/StarterSkills.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {
namespace {

const QString kSkillFile = QStringLiteral("SKILL.md");

// The name's extension as file names count it: after the last dot, unless that dot starts the
// name (".md" has none).
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString stemOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Strict UTF-8: a file with invalid bytes is no text. Only a regular file within the size cap is
// read; the open never waits (a FIFO without a writer would hold the caller for good).
std::optional<QString> readUtf8(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > SkillStore::maximumFileBytes)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    // The file may grow after the look at its size: never more than the cap is taken.
    const QByteArray bytes = file.read(SkillStore::maximumFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > SkillStore::maximumFileBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

SkillStore SkillStore::standard()
{
    return { AppIdentity::dataRoot() + QStringLiteral("/Skills"), std::nullopt };
}

std::shared_ptr<UserDefaults> SkillStore::defaults() const
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

QList<Skill> SkillStore::skills() const
{
    QList<Skill> folder;
    const QDir dir(directory);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString path
            = entry.isDir() ? entry.filePath() + QLatin1Char('/') + kSkillFile : entry.filePath();
        if (extensionOf(QFileInfo(path).fileName())
                .compare(QLatin1String("md"), Qt::CaseInsensitive)
            != 0)
            continue;
        const auto text = readUtf8(path);
        if (!text)
            continue;
        if (auto skill = Skill::parse(*text, addedPrefix + stemOf(entry.fileName())))
            folder.append(*skill);
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(folder.begin(), folder.end(),
        [&](const Skill& a, const Skill& b) { return collator.compare(a.name, b.name) < 0; });
    return StarterSkills::all() + folder;
}

QSet<QString> SkillStore::enabledIDs() const
{
    const QStringList stored = defaults()->stringArray(enabledKey).value_or(QStringList {});
    return QSet<QString>(stored.begin(), stored.end());
}

void SkillStore::setEnabled(bool enabled, const QString& id) const
{
    QSet<QString> ids = enabledIDs();
    if (enabled)
        ids.insert(id);
    else
        ids.remove(id);
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    defaults()->set(enabledKey, sorted);
}

tl::expected<Skill, SkillStore::ImportProblem> SkillStore::importSkill(const QString& source) const
{
    const QFileInfo info(source);
    const auto text
        = readUtf8(info.isDir() ? info.filePath() + QLatin1Char('/') + kSkillFile : source);
    if (!text)
        return tl::make_unexpected(ImportProblem::notASkill());

    QString base = slug(stemOf(info.fileName()));
    if (base.isEmpty())
        base = fallbackSlug;
    auto parsed = Skill::parse(*text, addedPrefix + base);
    if (!parsed)
        return tl::make_unexpected(ImportProblem::notASkill());
    for (const Skill& stored : skills())
        if (stored.name.compare(parsed->name, Qt::CaseInsensitive) == 0)
            return tl::make_unexpected(ImportProblem::alreadyThere(parsed->name));

    if (!QDir().mkpath(directory))
        return tl::make_unexpected(
            ImportProblem::fileError(QStringLiteral("cannot create ") + directory));

    // A free stem: no stored file or folder may answer to the same id.
    QSet<QString> taken;
    for (const QString& name : QDir(directory).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        taken.insert(stemOf(name));
    QString stem = base;
    for (int n = 2; taken.contains(stem); ++n)
        stem = base + QLatin1Char('-') + QString::number(n);

    QSaveFile file(directory + QLatin1Char('/') + stem + QStringLiteral(".md"));
    if (!openToSave(file) || file.write(text->toUtf8()) < 0 || !file.commit())
        return tl::make_unexpected(ImportProblem::fileError(file.errorString()));

    const QString id = addedPrefix + stem;
    if (auto stored = readUtf8(file.fileName()))
        if (auto skill = Skill::parse(*stored, id))
            return *skill;
    parsed->id = id;
    return *parsed;
}

void SkillStore::remove(const QString& id) const
{
    if (!id.startsWith(addedPrefix))
        return;
    const QString stem = id.mid(addedPrefix.size());
    // Only an entry directly inside the folder: no separators, no way up.
    const bool safe = !stem.isEmpty() && stem != QLatin1String(".") && stem != QLatin1String("..")
        && !stem.contains(QLatin1Char('/')) && !stem.contains(QChar(0));
    const QString folder = QFileInfo(directory).canonicalFilePath();
    if (safe && !folder.isEmpty()) {
        for (const QString& name : { stem + QStringLiteral(".md"), stem }) {
            const QFileInfo target(directory + QLatin1Char('/') + name);
            if (!target.exists() && !target.isSymLink())
                continue;
            if (QFileInfo(target.absolutePath()).canonicalFilePath() != folder)
                continue;
            // A link goes, never what it points at.
            if (target.isDir() && !target.isSymLink())
                QDir(target.filePath()).removeRecursively();
            else
                QFile::remove(target.filePath());
        }
    }
    setEnabled(false, id);
}

QString SkillStore::slug(const QString& name)
{
    // Runs of dashes fold into one as the name is read; a string per character made a long name
    // cost an allocation per character.
    QString joined;
    bool dash = false;
    for (const char32_t c : name.toLower().toUcs4()) {
        if (c != U'-' && (Text::isAlphanumeric(c) || c == U'_')) {
            if (dash && !joined.isEmpty())
                joined += QLatin1Char('-');
            dash = false;
            joined += QChar::fromUcs4(c);
        } else {
            dash = true;
        }
    }
    // The cut may fall just after a dash; a slug never ends in one.
    QString cut = Text::graphemePrefix(joined, 60);
    while (cut.endsWith(QLatin1Char('-')))
        cut.chop(1);
    return cut;
}

} // namespace lumavert
