#include "app/meetings/MeetingLibraryLoader.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace lumavert {
namespace {

Meeting titled(const QUuid& id, const QString& title)
{
    Meeting meeting(id, QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), true);
    meeting.title = title;
    return meeting;
}

// A library whose reading of one record, and whose search for one query, waits until the test
// lets it go: the test then knows what the loader's thread is doing.
class HeldSource final : public MeetingLibrarySource
{
public:
    std::vector<Meeting> listings() override { return { titled(id, QStringLiteral("listed")) }; }
    void refresh(const std::function<bool(MeetingLibraryChange)>& batch) override
    {
        batch({ { titled(id, QStringLiteral("read at load")) }, {} });
        hold(QStringLiteral("load"));
        batch({ { titled(id, QStringLiteral("read at load, later")) }, {} });
    }
    MeetingLibraryChange refresh(const QUuid& which) override
    {
        hold(QStringLiteral("refresh"));
        return { { titled(which, QStringLiteral("read again")) }, {} };
    }
    std::optional<std::vector<MeetingLibrary::Match>> search(
        const QString& query, const std::vector<QUuid>&, const std::function<bool()>&) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_asked.push_back(query);
        }
        hold(query);
        // Answers even when overtaken: the loader must drop the answer itself.
        return std::vector<MeetingLibrary::Match> { { id, query } };
    }

    void holdOn(const QString& what)
    {
        const std::lock_guard lock(m_mutex);
        m_held = what;
    }
    // Waits until the loader's thread is held.
    bool held() { return m_entered.tryAcquire(1, 10000); }
    void letGo() { m_release.release(); }
    QStringList askedSoFar()
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

    const QUuid id = QUuid::createUuid();

private:
    void hold(const QString& what)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (what != m_held)
                return;
        }
        m_entered.release();
        m_release.acquire();
    }

    std::mutex m_mutex;
    QString m_held;
    QStringList m_asked;
    QSemaphore m_entered;
    QSemaphore m_release;
};

bool settle(const MeetingLibraryLoader& loader)
{
    if (loader.working()) {
        QEventLoop loop;
        QObject::connect(&loader, &MeetingLibraryLoader::workingChanged, &loop, [&] {
            if (!loader.working())
                loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !loader.working();
}

TEST(MeetingLibraryLoaderTest, OnlyTheNewestSearchAnswers)
{
    auto owned = std::make_unique<HeldSource>();
    HeldSource& source = *owned;
    MeetingLibraryLoader loader(std::move(owned));
    QStringList answered;
    QObject::connect(&loader, &MeetingLibraryLoader::searched,
        [&](const QString& query, const std::vector<MeetingLibrary::Match>& matches) {
            ASSERT_EQ(matches.size(), 1u);
            EXPECT_EQ(matches[0].snippet, query);
            answered << query;
        });

    // Answered and sent before the next key, but not yet shown: dropped all the same.
    source.holdOn(QStringLiteral("refresh"));
    loader.search(QStringLiteral("b"), { source.id });
    loader.refresh(source.id);
    ASSERT_TRUE(source.held());
    loader.search(QStringLiteral("bu"), { source.id });
    source.letGo();
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(answered, QStringList { "bu" });

    // Overtaken while it runs, or before it starts; or called off.
    answered.clear();
    source.holdOn(QStringLiteral("bud"));
    loader.search(QStringLiteral("bud"), { source.id });
    ASSERT_TRUE(source.held());
    loader.search(QStringLiteral("budg"), { source.id });
    loader.search(QStringLiteral("budge"), { source.id });
    source.letGo();
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(answered, QStringList { "budge" });
    EXPECT_FALSE(source.askedSoFar().contains("budg"));
    source.holdOn(QStringLiteral("budget"));
    loader.search(QStringLiteral("budget"), { source.id });
    ASSERT_TRUE(source.held());
    loader.cancelSearch();
    source.letGo();
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(answered, QStringList { "budge" });
}

// A record read again while the whole library is being read lands after that reading's own
// copy of it, never before.
TEST(MeetingLibraryLoaderTest, ARecordReadDuringTheLoadLandsAfterIt)
{
    auto owned = std::make_unique<HeldSource>();
    HeldSource& source = *owned;
    MeetingLibraryLoader loader(std::move(owned));
    QStringList seen;
    QObject::connect(&loader, &MeetingLibraryLoader::changed,
        [&](const MeetingLibraryChange& change, bool whole) {
            for (const Meeting& meeting : change.listed)
                seen << (whole ? "whole: " : "") + meeting.title;
        });
    source.holdOn(QStringLiteral("load"));
    loader.load();
    ASSERT_TRUE(source.held());
    loader.refresh(source.id);
    EXPECT_TRUE(loader.working());
    source.letGo();
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(seen,
        (QStringList { "whole: listed", "read at load", "read at load, later", "read again" }));
}

} // namespace
} // namespace lumavert
