#include "app/dictation/PreviousAppPaste.h"

#include "base/Log.h"

namespace lumavert {

PreviousAppPaste::PreviousAppPaste(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
}

QString PreviousAppPaste::copiedText(PasteShortcut keys)
{
    return QStringLiteral("Copied — press ") + PasteKeys::name(keys) + QStringLiteral(" to paste");
}

QString PreviousAppPaste::clickFirstText(PasteShortcut keys)
{
    return QStringLiteral("Copied — click where it goes, then press ") + PasteKeys::name(keys);
}

DictationContext PreviousAppPaste::contextFor(
    const std::optional<Workspace::RunningApplication>& app)
{
    DictationContext context;
    if (app) {
        context.targetAppBundleID = app->bundleIdentifier;
        context.targetAppName = app->localizedName;
        context.targetPID = app->processIdentifier;
    }
    // A draft, a past dictation or a chosen text goes in as the user left it.
    context.exactText = true;
    return context;
}

void PreviousAppPaste::pasteIntoPreviousApp(const QString& text)
{
    if (m_inFlight || text.isEmpty())
        return;
    const auto target = m_dependencies.previous ? m_dependencies.previous->app() : std::nullopt;
    if (!target) {
        emit copyRequested(text);
        emit noticeRequested(copiedText(), 3);
        return;
    }
    m_inFlight = true;
    goBack(text, *target);
}

bool PreviousAppPaste::isFront(qint32 pid)
{
    const auto front = m_dependencies.workspace->frontmostApplication();
    return front && front->processIdentifier == pid;
}

QCoro::Task<void> PreviousAppPaste::goBack(QString text, Workspace::RunningApplication target)
{
    QPointer<PreviousAppPaste> self(this);
    Clock& clock = m_clock;
    // Where the desktop refuses, the checks below find out and the text is copied.
    m_dependencies.workspace->activate(target.processIdentifier);
    bool front = isFront(target.processIdentifier);
    for (int check = 1; !front && check < activationChecks; ++check) {
        co_await clock.sleep(std::chrono::milliseconds(activationPollMs));
        if (!self)
            co_return;
        front = isFront(target.processIdentifier);
    }
    if (!front) {
        qCInfo(Log::insertion) << "paste into previous app: it never came to the front — copied";
        emit copyRequested(text);
        emit noticeRequested(copiedText(PasteKeys::ofFront(*m_dependencies.workspace)), 3);
        m_inFlight = false;
        co_return;
    }

    co_await clock.sleep(std::chrono::milliseconds(settleMs));
    if (!self)
        co_return;
    bool editable = m_dependencies.hasEditableFocus(target.processIdentifier, focusTimeout);
    if (!editable) {
        co_await clock.sleep(std::chrono::milliseconds(focusRetryMs));
        if (!self)
            co_return;
        editable = m_dependencies.hasEditableFocus(target.processIdentifier, focusTimeout);
    }
    if (!editable) {
        qCInfo(Log::insertion) << "paste into previous app: no focused text field — copied";
        emit copyRequested(text);
        emit noticeRequested(clickFirstText(PasteKeys::of(target.bundleIdentifier)), 4);
        m_inFlight = false;
        co_return;
    }
    const InsertionOutcome outcome = co_await m_dependencies.insert(text, contextFor(target));
    if (!self)
        co_return;
    showPasteOutcome(outcome, PasteKeys::of(target.bundleIdentifier));
    m_inFlight = false;
}

void PreviousAppPaste::insertIntoFrontApp(
    const QString& text, const std::optional<Workspace::RunningApplication>& app)
{
    if (m_inFlight)
        return;
    m_inFlight = true;
    insertInFront(text, app);
}

QCoro::Task<void> PreviousAppPaste::insertInFront(
    QString text, std::optional<Workspace::RunningApplication> app)
{
    QPointer<PreviousAppPaste> self(this);
    const InsertionOutcome outcome = co_await m_dependencies.insert(text, contextFor(app));
    if (!self)
        co_return;
    showPasteOutcome(outcome, PasteKeys::of(app ? app->bundleIdentifier : QString()));
    m_inFlight = false;
}

void PreviousAppPaste::showPasteOutcome(InsertionOutcome outcome, PasteShortcut keys)
{
    switch (outcome) {
    case InsertionOutcome::inserted:
        return;
    case InsertionOutcome::frontmostChanged:
        emit noticeRequested(copiedText(PasteKeys::ofFront(*m_dependencies.workspace)), 3);
        return;
    case InsertionOutcome::fellBackToClipboard:
        emit noticeRequested(copiedText(keys), 3);
        return;
    case InsertionOutcome::blockedSecureField:
        emit noticeRequested(secureText, 3);
        return;
    }
}

} // namespace lumavert
