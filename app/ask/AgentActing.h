#pragma once

#include "app/ask/AgentFieldAccess.h"
#include "app/ask/AgentFormFilling.h"
#include "app/ask/FocusedField.h"
#include "app/ask/FormFillOverlay.h"
#include "app/ask/FormFiller.h"

#include <memory>

namespace lumavert {

// The voice agent's reads of the focused field, over the accessibility layer.
class FocusedFieldAccess final : public AgentFieldAccess
{
public:
    explicit FocusedFieldAccess(FocusedField field = FocusedField())
        : m_field(std::move(field))
    {
    }

    TerminalRead readTerminal(qint32 pid, bool readTitle) override;
    bool focusIsTerminal(qint32 pid) override;
    std::optional<QString> readDocument(qint32 pid) override;
    std::vector<QRectF> readSelectionLines(qint32 pid, const QList<QRectF>& screens) override;
    QCoro::Task<std::optional<HiddenSelection>> readHiddenSelection(qint32 pid,
        std::optional<QString> bundleID, std::shared_ptr<const CopyConsent> consent) override;
    bool isFocusedElement(const Accessibility::Element& element, qint32 pid) override;
    QCoro::Task<std::optional<DraftSelection>> replaceDraftInField(
        QString from, QString to, qint32 pid, bool textAfterSeen) override;
    std::vector<QRectF> insertedTextLines(
        const QString& text, qint32 pid, const QList<QRectF>& screens) override;

private:
    FocusedField m_field;
};

// The voice agent's form filling: the filler with its overlay over the form.
class FormFillingAgent final : public AgentFormFilling
{
public:
    // `dependencies.overlay` is this object's own overlay.
    explicit FormFillingAgent(FormFiller::Dependencies dependencies);

    QCoro::Task<Result> fill(
        qint32 pid, QString spoken, std::shared_ptr<TextModel> model, CancelToken stop) override;
    QCoro::Task<Undo> undoFill() override;

    // What an outcome of the filler tells the agent.
    static Result result(const FormFiller::Outcome& outcome);

private:
    std::unique_ptr<FormFillOverlay> m_overlay;
    std::unique_ptr<FormFiller> m_filler;
};

} // namespace lumavert
