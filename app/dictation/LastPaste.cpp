#include "app/dictation/LastPaste.h"

#include "app/dictation/DictationController.h"
#include "app/dictation/PreviousApp.h"
#include "app/dictation/PreviousAppPaste.h"
#include "core/history/HistoryRecall.h"
#include "core/history/HistoryStore.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/input/PasteInserter.h"
#include "platform/Pasteboard.h"

#include <QCoreApplication>

namespace lumavert {

LastPaste::LastPaste(DictationController& dictation, Services services)
    : QObject(&dictation)
    , m_dictation(dictation)
    , m_services(std::move(services))
    , m_previousApp(m_services.previous)
{
    if (!m_previousApp) {
        m_ownPreviousApp = std::make_unique<PreviousApp>(m_services.workspace, m_services.ownPID);
        m_previousApp = m_ownPreviousApp.get();
        connect(&dictation, &DictationController::started, this,
            [this] { m_previousApp->startWatching(); });
    }
    Clock& clock = m_services.clock ? *m_services.clock : Clock::system();
    PreviousAppPaste::Dependencies paste;
    paste.workspace = m_services.workspace;
    paste.previous = m_previousApp;
    paste.insert = [inserter = dictation.options().services.insertion](
                       QString text, DictationContext context) {
        return inserter->insert(std::move(text), std::move(context));
    };
    paste.hasEditableFocus = [accessibility = m_services.accessibility, &clock](
                                 qint32 pid, Accessibility::Timeout timeout) {
        return AccessibleTextInserter(*accessibility, clock).hasFocusedTextElement(pid, timeout);
    };
    paste.clock = &clock;
    m_paste = std::make_unique<PreviousAppPaste>(std::move(paste));
    connect(m_paste.get(), &PreviousAppPaste::copyRequested, this,
        [keys = m_services.keys](
            const QString& text) { PasteInserter(Pasteboard::current(), keys).copyOnly(text); });
    connect(m_paste.get(), &PreviousAppPaste::noticeRequested, this,
        [this](const QString& text, double seconds) {
            m_dictation.showNotice(text, std::nullopt, seconds);
        });
}

LastPaste::~LastPaste() = default;

std::optional<QString> LastPaste::lastTranscript() const
{
    std::optional<QString> text = m_dictation.coordinator().lastResult();
    const auto& history = m_dictation.options().history;
    if (!text && history)
        text = HistoryRecall::latest(history->visibleRecords(std::nullopt, 50));
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

void LastPaste::pasteLast()
{
    const std::optional<QString> text = lastTranscript();
    if (!text) {
        m_dictation.showNotice(
            QStringLiteral("Nothing to paste yet — dictate something first"), std::nullopt, 2.5);
        return;
    }
    const auto front = m_services.workspace->frontmostApplication();
    const qint32 own = m_services.ownPID.value_or(qint32(QCoreApplication::applicationPid()));
    if (front && front->processIdentifier == own) {
        pasteIntoPreviousApp(*text);
        return;
    }
    m_paste->insertIntoFrontApp(*text, front);
}

void LastPaste::pasteIntoPreviousApp(const QString& text)
{
    m_paste->pasteIntoPreviousApp(text);
}

bool LastPaste::inFlight() const
{
    return m_paste->inFlight();
}

} // namespace lumavert
