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

// The card's sentences for each state the two keys can be in; the price follows the moment
// the card is drawn, not the moment of the record.
TEST(CaptionsSavingNote, TheCardSpeaksOnlyForItsMeetingWithWellFormedValues)
{
    const QUuid id = QUuid::createUuid();
    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    const QDateTime before(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC);
    const QDateTime after(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    const auto saving = [](QVariant minutes, QVariant total, QVariant app) {
        QVariantMap map;
        if (minutes.isValid())
            map.insert(QStringLiteral("minutes"), minutes);
        if (total.isValid())
            map.insert(QStringLiteral("total"), total);
        if (app.isValid())
            map.insert(QStringLiteral("app"), app);
        return QVariant(map);
    };
    const QVariant zoom = QStringLiteral("Zoom");
    struct Case
    {
        const char* name;
        QVariant noted;
        QVariant values;
        QDateTime now;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        { "halves round up", idText, saving(7.5, 23.5, zoom), before,
            "Saved about $0.02 on your Gemini key.", "8 of 24 minutes came from Zoom's captions." },
        { "an hour before the new prices", idText, saving(60.0, 61.0, zoom), before,
            "Saved about $0.20 on your Gemini key.",
            "60 of 61 minutes came from Zoom's captions." },
        { "an hour at the new prices", idText, saving(60.0, 61.0, zoom), after,
            "Saved about $0.39 on your Gemini key.",
            "60 of 61 minutes came from Zoom's captions." },
        { "a third of a minute in a short call", idText, saving(1.0 / 3, 0.4, zoom), before,
            "Saved about $0.01 on your Gemini key.", "0 of 1 minutes came from Zoom's captions." },
        { "no application named", idText, saving(2.0, 3.0, QString()), before,
            "Saved about $0.01 on your Gemini key.",
            "2 of 3 minutes came from the call's captions." },
        { "another meeting", QStringLiteral("ANOTHER"), saving(7.5, 23.5, zoom), before, nullptr,
            nullptr },
        { "the id in lower case", idText.toLower(), saving(7.5, 23.5, zoom), before, nullptr,
            nullptr },
        { "nothing noted", QVariant(), saving(7.5, 23.5, zoom), before, nullptr, nullptr },
        { "no values", idText, QVariant(), before, nullptr, nullptr },
        { "values not a dictionary", idText, QStringLiteral("7.5"), before, nullptr, nullptr },
        { "minutes missing", idText, saving(QVariant(), 23.5, zoom), before, nullptr, nullptr },
        { "total a text", idText, saving(7.5, QStringLiteral("23.5"), zoom), before, nullptr,
            nullptr },
        { "app a number", idText, saving(7.5, 23.5, 4.0), before, nullptr, nullptr },
        { "minutes negative", idText, saving(-2.0, 23.5, zoom), before, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        const auto defaults
            = std::make_shared<InMemoryUserDefaultsBackend>()->open(QStringLiteral("standard"));
        if (c.noted.isValid())
            defaults->set(QString::fromLatin1(CaptionsSavingNote::meetingKey), c.noted);
        if (c.values.isValid())
            defaults->set(QString::fromLatin1(CaptionsSavingNote::savingKey), c.values);

        const auto lines = CaptionsSavingNote::lines(id, *defaults, c.now);

        ASSERT_EQ(lines.has_value(), c.first != nullptr) << c.name;
        if (!lines)
            continue;
        EXPECT_EQ(lines->first, QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(lines->second, QString::fromUtf8(c.second)) << c.name;
    }
}

} // namespace
