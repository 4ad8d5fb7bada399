#pragma once

#include "app/ask/AgentChatPreparing.h"
#include "app/ask/AgentFieldAccess.h"
#include "app/ask/AgentFormFilling.h"
#include "app/ask/AgentSurroundings.h"
#include "app/dictation/InAppTextField.h"
#include "base/TextModel.h"
#include "platform/fake/FakeClock.h"

#include <QStringList>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert::test {

// The focused field of the target, as scripted; every call is counted by name. Reads run on
// worker threads, so the log is locked.
class FakeFieldAccess final : public AgentFieldAccess
{
public:
    TerminalRead terminal;
    bool integratedTerminal = false;
    std::optional<QString> document;
    std::vector<QRectF> lines;
    std::optional<HiddenSelection> hidden;
    // What the hidden read's copy would find; used only while `consent` says yes.
    std::optional<QString> copyable;
    bool pointerIsFocused = false;
    std::optional<DraftSelection> draft;
    // Answers of insertedTextLines, in turn; empty: none found.
    std::deque<std::vector<QRectF>> written;
    // The `consent` of the last hidden read.
    std::shared_ptr<const CopyConsent> consent;

    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int count(const QString& name) const { return int(calls().count(name)); }

    TerminalRead readTerminal(qint32, bool readTitle) override
    {
        note(readTitle ? QStringLiteral("terminal+title") : QStringLiteral("terminal"));
        return terminal;
    }
    bool focusIsTerminal(qint32) override
    {
        note(QStringLiteral("focusIsTerminal"));
        return integratedTerminal;
    }
    std::optional<QString> readDocument(qint32) override
    {
        note(QStringLiteral("document"));
        return document;
    }
    std::vector<QRectF> readSelectionLines(qint32, const QList<QRectF>&) override
    {
        note(QStringLiteral("lines"));
        return lines;
    }
    QCoro::Task<std::optional<HiddenSelection>> readHiddenSelection(
        qint32, std::optional<QString>, std::shared_ptr<const CopyConsent> consent) override
    {
        note(QStringLiteral("hidden"));
        this->consent = consent;
        if (hidden)
            co_return hidden;
        if (copyable && consent->mayCopy())
            co_return HiddenSelection { *copyable, true };
        co_return std::nullopt;
    }
    bool isFocusedElement(const Accessibility::Element&, qint32) override
    {
        note(QStringLiteral("isFocused"));
        return pointerIsFocused;
    }
    QCoro::Task<std::optional<DraftSelection>> replaceDraftInField(
        QString from, QString to, qint32, bool textAfterSeen) override
    {
        note(QStringLiteral("replace ") + from + QStringLiteral("…") + to
            + (textAfterSeen ? QStringLiteral(" seen") : QStringLiteral(" unseen")));
        co_return draft;
    }
    std::vector<QRectF> insertedTextLines(const QString&, qint32, const QList<QRectF>&) override
    {
        note(QStringLiteral("inserted"));
        std::lock_guard lock(m_mutex);
        if (written.empty())
            return {};
        auto next = written.front();
        written.pop_front();
        return next;
    }

private:
    void note(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(name);
    }
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// The rest of the desktop: the focused window, the pointer, pictures of the screen (each taking
// its time on the fake clock), the reply box and the skills.
class FakeSurroundings final : public AgentSurroundings
{
public:
    explicit FakeSurroundings(FakeClock& clock)
        : m_clock(clock)
    {
    }

    ContextHintGatherer::WindowRead window;
    QString screenText;
    std::optional<PointerTarget> pointer;
    std::optional<ScreenCapture::Capture> shot;
    // How long each grab takes, in turn (key down first); missing: at once.
    std::deque<std::chrono::milliseconds> grabTimes;
    bool recordingAllowed = true;
    std::optional<bool> replyBox = false;
    QList<Skill> skills;
    int grabs = 0;
    int windowReads = 0;
    int pointerReads = 0;
    int replyBoxLooks = 0;

    QCoro::Task<> settle(qint32) override { co_return; }
    ContextHintGatherer::WindowRead readWindow(qint32) override
    {
        ++windowReads;
        return window;
    }
    QString readScreenText(qint32) override { return screenText; }
    QCoro::Task<std::optional<PointerTarget>> pointerTarget(double) override
    {
        ++pointerReads;
        co_return pointer;
    }
    QCoro::Task<std::optional<ScreenCapture::Capture>> capture(std::optional<qint32>) override
    {
        ++grabs;
        std::chrono::milliseconds time { 0 };
        if (!grabTimes.empty()) {
            time = grabTimes.front();
            grabTimes.pop_front();
        }
        const auto result = shot;
        if (time.count() > 0)
            co_await m_clock.sleep(time);
        if (result) {
            // How long it took, so a test can tell the grabs apart.
            auto marked = *result;
            for (ScreenCapture::Shot& shot : marked.shots)
                shot.image.data = QByteArray::number(qint64(time.count()));
            co_return marked;
        }
        co_return result;
    }
    bool screenRecordingAllowed() override { return recordingAllowed; }
    QList<QRectF> screens() override { return { QRectF(0, 0, 1920, 1080) }; }
    QCoro::Task<std::optional<bool>> focusReplyBox(qint32) override
    {
        ++replyBoxLooks;
        co_return replyBox;
    }
    QCoro::Task<QList<Skill>> loadSkills(
        std::optional<qint32>, std::optional<QString>, std::optional<QString>, QString) override
    {
        co_return skills;
    }

private:
    FakeClock& m_clock;
};

// The agent's model: answers each prompt with the next scripted reply and keeps what it got.
class FakeAgentModel final : public TextModel
{
public:
    struct Asked
    {
        QString prompt;
        int images = 0;
        QByteArray firstImage;
        std::optional<SendContext> context;
    };
    std::deque<Result> replies;
    std::vector<Asked> calls;

    QCoro::Task<Result> generate(QString prompt, TextModel::Call call) override
    {
        co_return co_await generate(std::move(prompt), {}, std::move(call));
    }
    QCoro::Task<Result> generate(
        QString prompt, std::vector<ModelImage> images, TextModel::Call call) override
    {
        calls.push_back({ prompt, int(images.size()),
            images.empty() ? QByteArray() : images.front().data, call.send.context });
        if (replies.empty())
            co_return tl::unexpected(WritingToolsError(WritingToolsError::Case::empty));
        Result next = replies.front();
        replies.pop_front();
        co_return next;
    }
};

class FakeChat final : public AgentChatPreparing
{
public:
    Preparation preparation = Preparation::failure(QStringLiteral("Open Telegram first."));
    QStringList asked;
    QCoro::Task<Preparation> prepareGoThere(
        QString app, QString person, QString draft, QString, std::shared_ptr<TextModel>) override
    {
        asked.append(app + QStringLiteral("/") + person + QStringLiteral("/") + draft);
        co_return preparation;
    }
};

class FakeForms final : public AgentFormFilling
{
public:
    Result result;
    int fills = 0;
    int undos = 0;
    QCoro::Task<Result> fill(qint32, QString, std::shared_ptr<TextModel>, CancelToken) override
    {
        ++fills;
        emit labelChanged(QStringLiteral("Filling in your details, 1 of 2"));
        emit progressChanged(0.5);
        co_return result;
    }
    QCoro::Task<Undo> undoFill() override
    {
        ++undos;
        co_return Undo { 2, 2, false };
    }
};

// The Ask panel's follow-up field.
struct FakePanelField final : InAppTextField
{
    bool typing = false;
    bool takesTyping() const override { return typing; }
    void type(const QString&) override { }
};

} // namespace lumavert::test
