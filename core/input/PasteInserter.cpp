#include "core/input/PasteInserter.h"

#include "base/CancelToken.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/input/PasteboardSnapshot.h"

#include <QCoreApplication>
#include <QUuid>

#include <coroutine>
#include <utility>
#include <vector>

namespace lumavert {
namespace {

// A one-shot wake-up for a suspended waiter; copies share one state.
class Wake
{
public:
    bool await_ready() const noexcept { return m_state->fired; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->handle = handle; }
    void await_resume() const noexcept { }

    void fire() const
    {
        if (m_state->fired)
            return;
        m_state->fired = true;
        if (auto handle = std::exchange(m_state->handle, {}))
            handle.resume();
    }

private:
    struct State
    {
        std::coroutine_handle<> handle;
        bool fired = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

struct State
{
    std::optional<bool> pasteRead;
    std::optional<PasteboardSnapshot> pendingSnapshot;
    std::optional<CancelToken> pendingRestore;
    // Tells the current promised item from older ones whose reads no longer count.
    quint64 promiseGeneration = 0;
    std::vector<Wake> waiters;
};

State& state()
{
    static State instance;
    return instance;
}

void resumeWaiters()
{
    std::vector<Wake> waiters;
    waiters.swap(state().waiters);
    for (const Wake& wake : waiters)
        wake.fire();
}

QCoro::Task<> readTimer(Clock& clock, std::chrono::milliseconds timeout, CancelToken token,
    std::shared_ptr<bool> expired)
{
    const bool slept = co_await clock.sleep(timeout, token);
    if (!slept)
        co_return;
    *expired = true;
    resumeWaiters();
}

bool firstItemIsOurs(Pasteboard& pasteboard)
{
    const auto items = pasteboard.items();
    if (items.empty())
        return false;
    for (const auto& [type, data] : items.front()) {
        if (type == PasteInserter::transientType && !data.isEmpty())
            return true;
    }
    return false;
}

QCoro::Task<> restoreLater(
    std::shared_ptr<Pasteboard> pasteboard, Clock& clock, CancelToken token, qint64 changeCount)
{
    // Cancelled: a newer paste took over and keeps the snapshot for its own restore.
    if (!co_await clock.sleep(PasteInserter::restoreDelay, token))
        co_return;
    // A target that has not read the text yet would paste the user's old clipboard instead.
    for (auto waited = std::chrono::milliseconds(0);
         state().pasteRead == false && waited < PasteInserter::restoreReadGrace;
         waited += std::chrono::milliseconds(50)) {
        if (!co_await clock.sleep(std::chrono::milliseconds(50), token))
            co_return;
    }
    State& s = state();
    if (pasteboard->changeCount() == changeCount && firstItemIsOurs(*pasteboard)
        && s.pendingSnapshot)
        PasteboardSnapshot::restore(*pasteboard, *s.pendingSnapshot);
    s.pendingSnapshot.reset();
    s.pendingRestore.reset();
}

// Resumes a frame after another application has asked what the clipboard holds (the answer
// reaches its window code a moment later), or after `bound`; at once where the clipboard
// cannot tell.
QCoro::Task<> typesAskedOrAfter(
    std::shared_ptr<Pasteboard> pasteboard, Clock& clock, std::chrono::milliseconds bound)
{
    const CancelToken asked;
    if (!pasteboard->whenTypesAsked([asked] { asked.cancel(); }))
        co_return;
    if (co_await clock.sleep(bound, asked))
        qCInfo(Log::insertion()) << "nobody asked what the clipboard holds — pasting anyway";
    else
        co_await clock.sleep(PasteInserter::typesAnswerFrame);
    pasteboard->whenTypesAsked({});
}

} // namespace

PasteInserter::PasteInserter(
    std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<KeySynthesizer> keys, Clock& clock)
    : m_pasteboard(std::move(pasteboard))
    , m_keys(std::move(keys))
    , m_clock(clock)
{
}

QCoro::Task<bool> PasteInserter::paste(QString text, Shortcut shortcut)
{
    if (!m_pasteboard->reachesOtherApplications()) {
        qCInfo(Log::insertion()) << "the clipboard does not reach the target here — no paste";
        co_return false;
    }
    // A paste would take the secret off the clipboard and put it back as a copy of ours,
    // which clipboard histories keep.
    if (PasteboardSnapshot::holdsSecret(*m_pasteboard)) {
        qCInfo(Log::insertion()) << "the clipboard holds a password manager's copy — no paste";
        co_return false;
    }
    State& s = state();
    if (s.pendingRestore) {
        s.pendingRestore->cancel();
        s.pendingRestore.reset();
    }
    if (!s.pendingSnapshot)
        s.pendingSnapshot = PasteboardSnapshot::take(*m_pasteboard, transientType);
    writePromisedItem(text, shortcut == Shortcut::shiftInsert);
    const qint64 changeCount = m_pasteboard->changeCount();

    bool posted = false;
    switch (shortcut) {
    case Shortcut::standard:
        posted = co_await postShortcut(QLatin1Char('v'));
        break;
    case Shortcut::terminalOnceSeen:
        co_await typesAskedOrAfter(m_pasteboard, m_clock, typesAskedWait);
        posted = co_await postShortcut(QLatin1Char('v'), KeySynthesizer::shift);
        break;
    case Shortcut::terminal:
        posted = co_await postShortcut(QLatin1Char('v'), KeySynthesizer::shift);
        break;
    case Shortcut::shiftInsert:
        posted = co_await postKey(KeySynthesizer::Key::insert(), KeySynthesizer::shift);
        break;
    }
    if (!posted) {
        s.pendingSnapshot.reset();
        co_return false;
    }
    CancelToken restore;
    s.pendingRestore = restore;
    restoreLater(m_pasteboard, m_clock, restore, changeCount);
    co_return true;
}

void PasteInserter::writePromisedItem(const QString& text, bool primaryToo)
{
    State& s = state();
    const quint64 generation = ++s.promiseGeneration;
    s.pasteRead = false;
    const Pasteboard::Item markers {
        { transientType, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8() },
        { clipboardTransientType, QByteArray("") },
        { autoGeneratedType, QByteArray("") },
    };
    const Pasteboard::Provider provider = [text, generation] {
        State& current = state();
        if (generation == current.promiseGeneration && current.pasteRead == false) {
            current.pasteRead = true;
            // Waiters resume outside the clipboard's own request handling.
            if (auto* app = QCoreApplication::instance())
                postTo(app, [] { resumeWaiters(); });
            else
                resumeWaiters();
        }
        return text;
    };
    m_pasteboard->writePromised(markers, provider);
    if (primaryToo)
        m_pasteboard->offerPrimarySelection(provider);
}

void PasteInserter::copyOnly(const QString& text)
{
    m_pasteboard->clearContents();
    m_pasteboard->writeItems({ {
        { Pasteboard::plainTextType, text.toUtf8() },
        { clipboardTransientType, QByteArray("") },
    } });
}

QCoro::Task<bool> PasteInserter::postShortcut(QChar letter, KeySynthesizer::Modifiers extra)
{
    co_return co_await postKey(
        KeySynthesizer::Key::ofLetter(letter), KeySynthesizer::control | extra);
}

QCoro::Task<bool> PasteInserter::postKey(
    KeySynthesizer::Key key, KeySynthesizer::Modifiers modifiers)
{
    // The release follows at once: the server hands both to the target in order, and the text
    // lands when the target reads the clipboard, not when the keys come up.
    if (!m_keys || !m_keys->keyDown(key, modifiers))
        co_return false;
    if (!m_keys->keyUp(key, modifiers))
        qCWarning(Log::insertion()) << "shortcut key-up could not be posted";
    co_return true;
}

QCoro::Task<bool> PasteInserter::postUndo()
{
    co_return co_await postShortcut(QLatin1Char('z'));
}

QCoro::Task<bool> PasteInserter::postCopy()
{
    co_return co_await postShortcut(QLatin1Char('c'));
}

QCoro::Task<bool> PasteInserter::postClearField()
{
    if (!co_await postShortcut(QLatin1Char('a')))
        co_return false;
    co_await m_clock.sleep(clearFieldGap);
    const auto backspace = KeySynthesizer::Key::backspace();
    if (!m_keys->keyDown(backspace, KeySynthesizer::noModifier))
        co_return false;
    co_await m_clock.sleep(keyGap);
    m_keys->keyUp(backspace, KeySynthesizer::noModifier);
    co_return true;
}

QCoro::Task<bool> PasteInserter::waitForPasteRead(std::chrono::milliseconds timeout, Clock& clock)
{
    State& s = state();
    if (s.pasteRead != false)
        co_return true;
    CancelToken timer;
    const auto expired = std::make_shared<bool>(false);
    readTimer(clock, timeout, timer, expired);
    // A wake queued by an older paste's read is no answer: the wait goes on to this paste's
    // read or its bound.
    while (state().pasteRead == false && !*expired) {
        Wake wake;
        state().waiters.push_back(wake);
        co_await wake;
    }
    timer.cancel();
    co_return state().pasteRead == true;
}

void PasteInserter::forgetPasteRead()
{
    state().pasteRead.reset();
}

std::optional<bool> PasteInserter::pasteRead()
{
    return state().pasteRead;
}

void PasteInserter::resetState()
{
    State& s = state();
    if (s.pendingRestore)
        s.pendingRestore->cancel();
    s.pendingRestore.reset();
    s.pendingSnapshot.reset();
    s.pasteRead.reset();
    ++s.promiseGeneration;
    resumeWaiters();
}

} // namespace lumavert
