#include "core/history/SessionMeta.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// The coordinator's states in the order the log shows them from `from` on.
QStringList statesSince(const QString& log, qsizetype from)
{
    static const QRegularExpression line(QStringLiteral("state → ([A-Za-z]+)"));
    QStringList states;
    auto matches = line.globalMatch(log.mid(from));
    while (matches.hasNext())
        states << matches.next().captured(1);
    return states;
}

using DictationWholeTest = WholeAppTest;

TEST_F(DictationWholeTest, SpeechLandsInTheFocusedEntryTheRecordAndTheHistory)
{
    answerWith(kSpoken, 3);
    // A panel's watcher, so that the status item registers.
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(spinUntil([&] { return !watcher.items().isEmpty(); }, 20000))
        << "the status item never registered";
    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    const auto end = waitForEnd(*app, from);
    ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().toStdString();
    EXPECT_EQ(fieldText(), kSpoken);

    // The pill follows these: listening, working, then resting again.
    const QStringList states = statesSince(app->log(), from);
    const QStringList expected { QStringLiteral("recording"), QStringLiteral("finalizing"),
        QStringLiteral("transcribing"), QStringLiteral("inserting"), QStringLiteral("done") };
    qsizetype at = 0;
    for (const QString& state : expected) {
        at = states.indexOf(state, at);
        EXPECT_GE(at, 0) << state.toStdString() << " missing from "
                         << states.join(u' ').toStdString();
        if (at < 0)
            break;
    }

    // The recording went up with the key from the keyring.
    const auto uploads = m_server->requests(kInteractions);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().header("x-goog-api-key"), kCanaryKey.toUtf8());
    EXPECT_GT(uploads.first().body.size(), 10000);

    const QStringList folders = m_home->sessionFolders();
    ASSERT_EQ(folders.size(), 1);
    // The record is written off the main thread, a little after the state.
    std::optional<SessionMeta> meta;
    EXPECT_TRUE(spinUntil(
        [&] {
            meta = SessionMeta::read(folders.first());
            return meta && meta->status == SessionMeta::Status::inserted;
        },
        10000));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->rawTranscript, kSpoken);
    ASSERT_TRUE(meta->audioDurationSeconds);
    EXPECT_GT(*meta->audioDurationSeconds, 1.0);

    // The history takes each state of the dictation on its own queue: wait for the last.
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto rows = m_home->historyRows();
            return !rows.isEmpty() && rows.first().status == QStringLiteral("inserted");
        },
        10000));
    const auto rows = m_home->historyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().id, meta->id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(rows.first().status, QStringLiteral("inserted"));
    EXPECT_EQ(rows.first().text, kSpoken);

    // The status item's menu offers the last dictation.
    const auto labels = watcher.menuLabels(watcher.items().last());
    ASSERT_TRUE(labels);
    // Shortened to the menu's width.
    const bool shown = std::any_of(labels->begin(), labels->end(),
        [&](const QString& label) { return label.startsWith(u'\u201C' + kSpoken.left(24)); });
    EXPECT_TRUE(shown && labels->contains(QStringLiteral("Paste last dictation")))
        << labels->join(QStringLiteral(" | ")).toStdString();
    // Its first line says the talk key is ready, and which key it is.
    EXPECT_EQ(labels->value(0), QStringLiteral("Ready — hold Right Ctrl to dictate"))
        << labels->join(QStringLiteral(" | ")).toStdString();

    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

TEST_F(DictationWholeTest, APasswordEntryNeverReceivesADictation)
{
    answerWith(kSpoken, 3);
    m_field = std::make_unique<DesktopField>(DesktopField::Kind::gtkPassword);
    ASSERT_TRUE(m_field->isReady());
    ASSERT_TRUE(activate(*m_field));
    auto app = launch();
    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    const auto end = waitForEnd(*app, from);
    ASSERT_TRUE(end) << app->log().toStdString();
    EXPECT_NE(*end, QStringLiteral("done(inserted)"));
    // Nothing arrives late by a paste either.
    spinUntil([] { return false; }, 1500);
    EXPECT_EQ(fieldText(), QString());

    const QStringList folders = m_home->sessionFolders();
    ASSERT_EQ(folders.size(), 1);
    const auto meta = SessionMeta::read(folders.first());
    ASSERT_TRUE(meta);
    EXPECT_NE(meta->status, SessionMeta::Status::inserted);
    EXPECT_EQ(meta->rawTranscript, kSpoken) << "the words are kept, only not typed";
}

TEST_F(DictationWholeTest, TwoDictationsInARowIntoOneEntryAreSpaced)
{
    answerWith(kSpoken, 6);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    for (int dictation = 0; dictation < 2; ++dictation) {
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app));
        ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
            << app->log().toStdString();
    }
    EXPECT_EQ(fieldText().toStdString(), (kSpoken + u' ' + kSpoken).toStdString());
    EXPECT_TRUE(app->quit());
}

// A dictation is heard for speech before it is sent: a steady tone after a quiet start, loud
// enough to pass the level checks, is closed as nothing said and never uploaded; the voice
// after it goes up.
TEST_F(DictationWholeTest, ATakeWithoutAVoiceIsClosedUnsentAndSpeechStillGoesUp)
{
    answerWith(kSpoken, 3);
    const QString speech = m_speech;
    const QString tone = m_home->root() + QStringLiteral("/tone.wav");
    ASSERT_TRUE(runProgram(QStringLiteral("sox"),
        { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
            QStringLiteral("1"), tone, QStringLiteral("synth"), QStringLiteral("2"),
            QStringLiteral("sine"), QStringLiteral("220"), QStringLiteral("vol"),
            QStringLiteral("0.3") }));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());

    struct Take
    {
        QString sound;
        const char* end;
        bool heard;
    };
    for (const Take& take :
        { Take { tone, "done(silent)", false }, Take { speech, "done(inserted)", true } }) {
        SCOPED_TRACE(take.end);
        m_speech = take.sound;
        const QStringList before = m_home->sessionFolders();
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app));
        ASSERT_EQ(waitForEnd(*app, from), QString::fromLatin1(take.end))
            << app->log().mid(from).toStdString();
        EXPECT_EQ(app->log().indexOf(QStringLiteral("on-device: no speech heard"), from) >= 0,
            !take.heard);
        EXPECT_EQ(m_server->requests(kInteractions).size(), take.heard ? 1 : 0);

        QString folder;
        for (const QString& candidate : m_home->sessionFolders())
            if (!before.contains(candidate))
                folder = candidate;
        ASSERT_FALSE(folder.isEmpty());
        std::optional<SessionMeta> meta;
        EXPECT_TRUE(spinUntil(
            [&] {
                meta = SessionMeta::read(folder);
                return meta && meta->speechLikelihood
                    && (meta->status == SessionMeta::Status::silent
                        || meta->status == SessionMeta::Status::inserted);
            },
            10000));
        ASSERT_TRUE(meta && meta->speechLikelihood);
        EXPECT_EQ(*meta->speechLikelihood >= 0.5, take.heard) << *meta->speechLikelihood;
        if (!take.heard) {
            EXPECT_EQ(meta->errorCode, QStringLiteral("noSpeechOnDevice"));
        }
    }
    EXPECT_EQ(fieldText(), kSpoken);
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
