#include "app/ask/AgentActing.h"

namespace lumavert {

TerminalRead FocusedFieldAccess::readTerminal(qint32 pid, bool readTitle)
{
    return m_field.readTerminal(pid, readTitle);
}

bool FocusedFieldAccess::focusIsTerminal(qint32 pid)
{
    return m_field.focusIsTerminal(pid);
}

std::optional<QString> FocusedFieldAccess::readDocument(qint32 pid)
{
    return m_field.readDocument(pid);
}

std::vector<QRectF> FocusedFieldAccess::readSelectionLines(qint32 pid, const QList<QRectF>& screens)
{
    return m_field.readSelectionLines(pid, screens);
}

QCoro::Task<std::optional<HiddenSelection>> FocusedFieldAccess::readHiddenSelection(
    qint32 pid, std::optional<QString> bundleID, std::shared_ptr<const CopyConsent> consent)
{
    auto reading = m_field.readHiddenSelection(pid, std::move(bundleID), std::move(consent));
    co_return co_await reading;
}

bool FocusedFieldAccess::isFocusedElement(const Accessibility::Element& element, qint32 pid)
{
    return m_field.isFocusedElement(element, pid);
}

QCoro::Task<std::optional<DraftSelection>> FocusedFieldAccess::replaceDraftInField(
    QString from, QString to, qint32 pid, bool textAfterSeen)
{
    auto finding = m_field.replaceDraftInField(std::move(from), std::move(to), pid, textAfterSeen);
    co_return co_await finding;
}

std::vector<QRectF> FocusedFieldAccess::insertedTextLines(
    const QString& text, qint32 pid, const QList<QRectF>& screens)
{
    return m_field.insertedTextLines(text, pid, screens);
}

FormFillingAgent::FormFillingAgent(FormFiller::Dependencies dependencies)
    : m_overlay(std::make_unique<FormFillOverlay>())
{
    dependencies.overlay = m_overlay.get();
    m_filler = std::make_unique<FormFiller>(std::move(dependencies));
    connect(m_filler.get(), &FormFiller::statusChanged, this, &AgentFormFilling::labelChanged);
    connect(m_filler.get(), &FormFiller::progressChanged, this, &AgentFormFilling::progressChanged);
}

AgentFormFilling::Result FormFillingAgent::result(const FormFiller::Outcome& outcome)
{
    if (const auto* filled = std::get_if<FormFiller::Filled>(&outcome))
        return Result { filled->message, !filled->stopped, filled->stopped };
    return Result { std::get<FormFiller::NotFilled>(outcome).message, false, false };
}

QCoro::Task<AgentFormFilling::Result> FormFillingAgent::fill(
    qint32 pid, QString spoken, std::shared_ptr<TextModel> model, CancelToken stop)
{
    FormFiller* filler = m_filler.get();
    // The agent stops a fill on the main thread, where the filler runs.
    const int stopping = stop.onCancel([filler] { filler->stop(); });
    auto filling = filler->fill(pid, std::move(spoken), std::move(model));
    const FormFiller::Outcome outcome = co_await filling;
    stop.removeCallback(stopping);
    co_return result(outcome);
}

QCoro::Task<AgentFormFilling::Undo> FormFillingAgent::undoFill()
{
    auto undoing = m_filler->undoFill();
    const std::optional<std::pair<int, int>> undone = co_await undoing;
    if (!undone)
        co_return Undo { 0, 0, true };
    co_return Undo { undone->first, undone->second, false };
}

} // namespace lumavert
