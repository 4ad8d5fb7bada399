#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// One applied writing-tools result: when, which tool, and how many words it had.
struct WritingToolsUse
{
    QDateTime at;
    // A writing tool's raw identifier, or "custom".
    QString tool;
    qint64 words = 0;

    bool operator==(const WritingToolsUse&) const = default;
};

// The writing-tools uses, kept in one JSON file for the insights. Best effort: nothing fails
// towards the caller. Every value shares one process-wide lock, so appends from several threads
// lose nothing; other processes are not guarded against.
class WritingToolsLog
{
public:
    static constexpr int limit = 20'000;
    static inline const QString fileName = QStringLiteral("writing-tools-log.json");
    // Beside the log: the first file an append found undecodable.
    static inline const QString unreadableSuffix = QStringLiteral(".unreadable");

    explicit WritingToolsLog(QString url);
    // The log in the application's data folder.
    static WritingToolsLog inDataRoot();

    const QString& url() const { return m_url; }

    // In the order appended; empty when the file is missing or cannot be decoded.
    std::vector<WritingToolsUse> read() const;
    // Keeps the last `limit` entries; an undecodable file is replaced, and the first such file
    // is kept once beside the log.
    void append(const WritingToolsUse& use) const;
    void clear() const;

    // A whole file, or nothing when any entry lacks a key or holds a value of the wrong type.
    static std::optional<std::vector<WritingToolsUse>> decode(const QByteArray& bytes);
    // Nothing when a use has no valid time.
    static std::optional<QByteArray> encode(const std::vector<WritingToolsUse>& uses);

private:
    std::vector<WritingToolsUse> readUnlocked() const;
    void keepUnreadable() const;

    QString m_url;
};

} // namespace lumavert
