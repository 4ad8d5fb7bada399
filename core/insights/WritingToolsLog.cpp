#include "core/insights/WritingToolsLog.h"
#include "base/SaveFile.h"

#include "core/foundation/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <mutex>

namespace lumavert {
namespace {

std::mutex& fileLock()
{
    static std::mutex lock;
    return lock;
}

// Times are stored as seconds since the start of 2001 (UTC), as the log has always had them.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Integers above 2^53 no longer survive a JSON number.
constexpr double largestExactInteger = 9007199254740992.0;

std::optional<WritingToolsUse> decodeUse(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue at = object.value(QStringLiteral("at"));
    const QJsonValue tool = object.value(QStringLiteral("tool"));
    const QJsonValue words = object.value(QStringLiteral("words"));
    if (!at.isDouble() || !tool.isString() || !words.isDouble())
        return std::nullopt;
    const double seconds = at.toDouble();
    const double count = words.toDouble();
    if (!std::isfinite(seconds) || std::trunc(count) != count
        || std::abs(count) > largestExactInteger)
        return std::nullopt;
    return WritingToolsUse { referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0))),
        tool.toString(), qint64(count) };
}

} // namespace

WritingToolsLog::WritingToolsLog(QString url)
    : m_url(std::move(url))
{
}

WritingToolsLog WritingToolsLog::inDataRoot()
{
    return WritingToolsLog(QDir(AppIdentity::dataRoot()).filePath(fileName));
}

std::optional<std::vector<WritingToolsUse>> WritingToolsLog::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    std::vector<WritingToolsUse> uses;
    uses.reserve(size_t(array.size()));
    for (const QJsonValue& value : array) {
        auto use = decodeUse(value);
        if (!use)
            return std::nullopt;
        uses.push_back(std::move(*use));
    }
    return uses;
}

std::optional<QByteArray> WritingToolsLog::encode(const std::vector<WritingToolsUse>& uses)
{
    QJsonArray array;
    for (const WritingToolsUse& use : uses) {
        if (!use.at.isValid())
            return std::nullopt;
        const double seconds = double(referenceDate().msecsTo(use.at)) / 1000.0;
        array.append(QJsonObject { { QStringLiteral("at"), seconds },
            { QStringLiteral("tool"), use.tool }, { QStringLiteral("words"), use.words } });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::vector<WritingToolsUse> WritingToolsLog::readUnlocked() const
{
    QFile file(m_url);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll()).value_or(std::vector<WritingToolsUse> {});
}

std::vector<WritingToolsUse> WritingToolsLog::read() const
{
    const std::lock_guard guard(fileLock());
    return readUnlocked();
}

void WritingToolsLog::append(const WritingToolsUse& use) const
{
    const std::lock_guard guard(fileLock());
    std::vector<WritingToolsUse> uses;
    QFile existing(m_url);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = existing.readAll();
        existing.close();
        if (auto decoded = decode(bytes))
            uses = std::move(*decoded);
        else
            keepUnreadable();
    }
    uses.push_back(use);
    if (uses.size() > size_t(limit))
        uses.erase(uses.begin(), uses.end() - limit);
    const auto bytes = encode(uses);
    if (!bytes)
        return;
    (void)QDir().mkpath(QFileInfo(m_url).absolutePath());
    // A failed write leaves the old file as it was.
    QSaveFile file(m_url);
    if (!openToSave(file) || file.write(*bytes) != bytes->size())
        return;
    (void)file.commit();
}

// The append replaces a file it cannot read; a copy of the first such file stays beside it, so
// that a log damaged by hand or by another build is not lost without trace.
void WritingToolsLog::keepUnreadable() const
{
    const QString copy = m_url + unreadableSuffix;
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        return;
    if (QFile::copy(m_url, copy))
        (void)QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
}

void WritingToolsLog::clear() const
{
    const std::lock_guard guard(fileLock());
    (void)QFile::remove(m_url);
}

} // namespace lumavert
