#pragma once

#include "core/foundation/FileLayout.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace lumavert::test {

// A private recordings folder with its history index, and session folders made to order.
class HistorySessionFixture : public ::testing::Test
{
protected:
    struct Spec
    {
        QString name;
        SessionMeta::Status status = SessionMeta::Status::recorded;
        qint64 minutesAgo = 10;
        int audioBytes = 320000; // 0: no "audio.caf"
        std::optional<QString> rawTranscript = std::nullopt;
        std::optional<QString> errorCode = std::nullopt;
        std::optional<double> duration = std::nullopt;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        recordings = m_dir.filePath(QStringLiteral("recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        auto opened
            = HistoryStore::open(m_dir.filePath(QStringLiteral("history.sqlite")), recordings);
        ASSERT_TRUE(opened.has_value());
        store = *opened;
    }

    // Writes the folder and its record; `index` also upserts its row.
    SessionMeta makeSession(const Spec& spec, const QDateTime& now, bool index = false)
    {
        SessionMeta meta(QUuid::createUuid(), now.addSecs(-spec.minutesAgo * 60), spec.status);
        meta.rawTranscript = spec.rawTranscript;
        meta.cleanedTranscript = spec.rawTranscript;
        meta.errorCode = spec.errorCode;
        meta.audioDurationSeconds = spec.duration;
        meta.targetAppName = QStringLiteral("Text Editor");
        meta.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
        meta.aiSource = QStringLiteral("ownKey");
        meta.writingMode = QStringLiteral("polished");
        const QString folder = folderOf(spec.name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(meta.write(folder));
        if (spec.audioBytes > 0)
            writeFile(FileLayout::audioCAF(folder), QByteArray(spec.audioBytes, '\0'));
        if (index)
            store->upsert(meta, folder);
        return meta;
    }

    QString folderOf(const QString& name) const { return recordings + QLatin1Char('/') + name; }
    SessionMeta record(const QString& name) const
    {
        auto meta = SessionMeta::read(folderOf(name));
        EXPECT_TRUE(meta.has_value()) << name.toStdString();
        return meta.value_or(SessionMeta());
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The index's row for a session, by reading every visible and unfinished row.
    std::optional<DictationRecord> row(const SessionMeta& meta)
    {
        const QString id = SessionMeta::idText(meta.id);
        for (const auto& list :
            { store->visibleRecords(std::nullopt, 1000), store->unfinished() }) {
            for (const auto& r : list) {
                if (r.id == id)
                    return r;
            }
        }
        return std::nullopt;
    }

    QTemporaryDir m_dir;
    QString recordings;
    std::shared_ptr<HistoryStore> store;
};

} // namespace lumavert::test
