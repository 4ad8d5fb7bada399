#include "app/meetings/CaptionsSavingNote.h"

#include "core/meetings/MeetingStore.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

// Remembers the order in which keys were written.
class OrderedDefaults final : public UserDefaults
{
public:
    std::optional<QVariant> object(const QString& key) const override
    {
        return m_inner->object(key);
    }
    void set(const QString& key, const QVariant& value) override
    {
        written << key;
        m_inner->set(key, value);
    }
    void remove(const QString& key) override { m_inner->remove(key); }
    void registerDefaults(const QVariantMap& defaults) override
    {
        m_inner->registerDefaults(defaults);
    }
    QVariantMap storedValues() const override { return m_inner->storedValues(); }

    QStringList written;

private:
    std::shared_ptr<UserDefaults> m_inner
        = std::make_shared<InMemoryUserDefaultsBackend>()->open(QStringLiteral("standard"));
};

class OrderedBackend final : public InMemoryUserDefaultsBackend
{
public:
    std::shared_ptr<UserDefaults> open(const QString&) override { return defaults; }
    std::shared_ptr<OrderedDefaults> defaults = std::make_shared<OrderedDefaults>();
};

MeetingPiece piece(qint64 index, double duration, std::optional<bool> fromCaptions)
{
    MeetingPiece made;
    made.index = index;
    made.start = double(index) * 300;
    made.duration = duration;
    made.fromCaptions = fromCaptions;
    return made;
}

TEST(CaptionsSavingNote, TheFirstMeetingWithCaptionPiecesIsNotedOnceValuesFirst)
{
    struct Case
    {
        const char* name;
        std::vector<MeetingPiece> pieces;
        bool alreadyNoted;
        std::optional<double> minutes;
    };
    const Case cases[] = {
        { "two of three pieces from captions",
            { piece(0, 300, true), piece(1, 300, false), piece(2, 120, true) }, false, 7.0 },
        { "no piece from captions", { piece(0, 300, std::nullopt), piece(1, 60, false) }, false,
            std::nullopt },
        { "noted before", { piece(0, 300, true) }, true, std::nullopt },
    };
    for (const Case& c : cases) {
        auto backend = std::make_shared<OrderedBackend>();
        UserDefaultsBackend::install(backend);
        QTemporaryDir root;
        const MeetingStore store(root.path());
        const QUuid id = QUuid::createUuid();
        ASSERT_TRUE(store.save(Meeting(id, QDateTime::currentDateTimeUtc(), true)));
        std::vector<qint64> ends;
        for (const MeetingPiece& p : c.pieces)
            ends.push_back(qint64((p.start + p.duration) * 16000));
        store.saveCuts(ends, id);
        for (const MeetingPiece& p : c.pieces)
            ASSERT_TRUE(store.savePiece(p, id));
        store.saveCaptions(MeetingCaptions { QStringLiteral("Zoom"), {} }, id);
        if (c.alreadyNoted)
            backend->defaults->set(
                QString::fromLatin1(CaptionsSavingNote::meetingKey), QStringLiteral("ANOTHER"));
        backend->defaults->written.clear();

        CaptionsSavingNote::recordSaving(id, store, 900);

        if (!c.minutes) {
            EXPECT_TRUE(backend->defaults->written.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(backend->defaults->written,
            (QStringList { CaptionsSavingNote::savingKey, CaptionsSavingNote::meetingKey }))
            << c.name;
        const QVariantMap saving
            = backend->defaults->object(QString::fromLatin1(CaptionsSavingNote::savingKey))
                  ->toMap();
        EXPECT_DOUBLE_EQ(saving.value(QStringLiteral("minutes")).toDouble(), *c.minutes);
        EXPECT_DOUBLE_EQ(saving.value(QStringLiteral("total")).toDouble(), 15);
        EXPECT_EQ(backend->defaults->object(QString::fromLatin1(CaptionsSavingNote::meetingKey))
                      ->toString(),
            id.toString(QUuid::WithoutBraces).toUpper());
    }
    test::freshDefaults();
}

} // namespace
