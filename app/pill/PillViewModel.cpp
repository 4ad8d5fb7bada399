#include "app/pill/PillViewModel.h"

#include "app/pill/PillMessageText.h"
#include "app/pill/PillView.h"
#include "app/pill/RestingPill.h"
#include "app/pill/TextDirection.h"
#include "base/Text.h"
#include "core/foundation/NotificationCenter.h"

#include <QMetaMethod>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace lumavert {
namespace {

const QString micStarting = QStringLiteral("Mic starting — one moment");
const QString productName = QStringLiteral("Lumavert");

QString minutesAndSeconds(int seconds)
{
    return QString::asprintf("%d:%02d", seconds / 60, seconds % 60);
}

bool isMessage(PillState::Kind kind)
{
    return kind == PillState::Kind::notice || kind == PillState::Kind::error
        || kind == PillState::Kind::celebration;
}

} // namespace

PillViewModel::PillViewModel(PillModel& model, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_model(&model)
    , m_clock(clock)
{
    // Every published change of the model may change a derived value.
    const QMetaObject* meta = model.metaObject();
    const QMetaMethod relay = metaObject()->method(metaObject()->indexOfSignal("changed()"));
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            connect(&model, meta->method(i), this, relay);
    }
    connect(&model, &PillModel::stateChanged, this, &PillViewModel::followProcessing);
    followProcessing();
    m_look = new PillLook(*this);
}

PillViewModel::~PillViewModel()
{
    if (m_labelWait)
        m_labelWait->cancel();
}

void PillViewModel::followProcessing()
{
    const bool processing = m_model->kind() == PillState::Kind::processing;
    if (processing == m_processing)
        return;
    m_processing = processing;
    // Every new processing phase starts without the label.
    if (m_labelWait)
        std::exchange(m_labelWait, std::nullopt)->cancel();
    if (m_labelShown) {
        m_labelShown = false;
        emit changed();
    }
    if (!processing)
        return;
    m_labelWait = CancelToken();
    showLabelLater(this, m_clock, *m_labelWait);
}

QCoro::Task<> PillViewModel::showLabelLater(
    QPointer<PillViewModel> self, Clock& clock, CancelToken token)
{
    const bool elapsed = co_await clock.sleep(labelDelay, token);
    if (!elapsed || token.isCancelled() || !self)
        co_return;
    self->m_labelShown = true;
    emit self->changed();
}

QString PillViewModel::transcript() const
{
    return m_model->showsTranscript() ? m_model->partial() : QString();
}

QString PillViewModel::shownTranscript() const
{
    if (m_model->agent() && m_model->kind() == PillState::Kind::processing)
        return {};
    return transcript();
}

bool PillViewModel::transcriptRightToLeft() const
{
    return TextDirection::isRightToLeft(shownTranscript());
}

int PillViewModel::transcriptStep() const
{
    const QString shown = shownTranscript();
    return shown.isEmpty() ? -1 : Text::graphemeCount(shown) / 8;
}

bool PillViewModel::longTranscript() const
{
    return Text::graphemeCount(transcript()) > 70;
}

std::optional<QString> PillViewModel::processingLabel() const
{
    if (m_model->kind() != PillState::Kind::processing)
        return std::nullopt;
    if (m_model->phaseLabel())
        return m_model->phaseLabel();
    if (m_model->slow())
        return QStringLiteral("Still polishing…");
    if (m_labelShown)
        return QStringLiteral("Polishing");
    return std::nullopt;
}

std::optional<QString> PillViewModel::statusLabel() const
{
    const PillState::Kind kind = m_model->kind();
    if (m_model->agent() && kind == PillState::Kind::processing)
        return m_model->phaseLabel().value_or(QStringLiteral("Thinking…"));
    if (m_model->agent() && kind == PillState::Kind::listening)
        return m_model->micWaking() ? micStarting : QStringLiteral("Ask ") + productName;
    if (auto processing = processingLabel())
        return processing;
    if (kind == PillState::Kind::listening && m_model->micWaking())
        return micStarting;
    return std::nullopt;
}

double PillViewModel::cornerRadius() const
{
    if (m_model->kind() == PillState::Kind::landing)
        return 4;
    return longTranscript() ? 22 : 18;
}

int PillViewModel::remainingSeconds() const
{
    const double whole = std::floor(std::max(0.0, m_model->elapsed()));
    return int(std::max(0.0, handsFreeLimit - whole));
}

bool PillViewModel::timerEnding() const
{
    return remainingSeconds() < 61;
}

QString PillViewModel::timerText() const
{
    if (timerEnding())
        return minutesAndSeconds(remainingSeconds()) + QStringLiteral(" left");
    return minutesAndSeconds(int(std::floor(std::max(0.0, m_model->elapsed()))));
}

QString PillViewModel::successText() const
{
    const auto words = m_model->state().words();
    if (!words || *words <= 0)
        return {};
    return QString::asprintf("%lld", qlonglong(*words))
        + (*words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

QString PillViewModel::messageSymbol() const
{
    switch (m_model->kind()) {
    case PillState::Kind::notice:
        return PillView::noticeSymbol(m_model->message()).symbol;
    case PillState::Kind::error:
        return PillView::errorSymbol(m_model->message()).symbol;
    case PillState::Kind::celebration:
        return m_model->symbol();
    default:
        return {};
    }
}

PillViewModel::Tone PillViewModel::messageTone() const
{
    switch (m_model->kind()) {
    case PillState::Kind::notice:
        return Tone(int(PillView::noticeSymbol(m_model->message()).tone));
    case PillState::Kind::error:
        return Tone::Error;
    default:
        return Tone::Plain;
    }
}

QString PillViewModel::messageBefore() const
{
    return isMessage(m_model->kind()) ? PillMessageText::split(m_model->message()).before
                                      : QString();
}

bool PillViewModel::messageHasKeycap() const
{
    return isMessage(m_model->kind()) && PillMessageText::split(m_model->message()).hasKeycap;
}

QString PillViewModel::messageKeycap() const
{
    return isMessage(m_model->kind()) ? PillMessageText::split(m_model->message()).keycap
                                      : QString();
}

QString PillViewModel::messageAfter() const
{
    return isMessage(m_model->kind()) ? PillMessageText::split(m_model->message()).after
                                      : QString();
}

QString PillViewModel::accessibilityLabel() const
{
    const PillState& state = m_model->state();
    switch (state.kind()) {
    case PillState::Kind::listening:
        return state.locked() ? QStringLiteral("Listening — hands-free")
                              : QStringLiteral("Listening");
    case PillState::Kind::success: {
        QString label = QStringLiteral("Inserted");
        if (const auto words = state.words())
            label += QStringLiteral(" %1 %2").arg(*words).arg(
                *words == 1 ? QStringLiteral("word") : QStringLiteral("words"));
        return label;
    }
    case PillState::Kind::notice:
    case PillState::Kind::celebration:
        return state.text();
    case PillState::Kind::error:
        return QStringLiteral("Error — ") + state.text();
    case PillState::Kind::meeting:
        return QStringLiteral("Taking meeting notes");
    case PillState::Kind::suggestion:
        return state.text() + QStringLiteral(" — take notes?");
    case PillState::Kind::processing:
        return m_model->phaseLabel().value_or(QStringLiteral("Finishing"));
    case PillState::Kind::hidden:
    case PillState::Kind::idleDot:
    case PillState::Kind::landing:
        break;
    }
    return QStringLiteral("Lumavert — ready");
}

bool PillViewModel::accessibilityContainsChildren() const
{
    const PillState& state = m_model->state();
    switch (state.kind()) {
    case PillState::Kind::listening:
        return state.locked();
    case PillState::Kind::meeting:
    case PillState::Kind::suggestion:
    case PillState::Kind::celebration:
    case PillState::Kind::idleDot:
        return true;
    default:
        return false;
    }
}

void PillViewModel::pressStop()
{
    NotificationCenter::defaultCenter().post(RestingPill::stopNotification);
}

void PillViewModel::pressAction()
{
    if (const auto action = m_model->action())
        NotificationCenter::defaultCenter().post(
            RestingPill::actionNotification, rawValue(*action));
}

void PillViewModel::pressOffer(const QString& raw)
{
    if (const auto action = pillActionFromRaw(raw))
        NotificationCenter::defaultCenter().post(
            RestingPill::actionNotification, rawValue(*action));
}

QString PillViewModel::actionTitle(const QString& raw) const
{
    const auto action = pillActionFromRaw(raw);
    return action ? title(*action) : QString();
}

PillLook* PillViewModel::look() const
{
    m_look->followPending();
    return m_look;
}

PillLook::PillLook(PillViewModel& viewModel)
    : QObject(&viewModel)
    , m_viewModel(viewModel)
    , m_messages { new PillMessageLook(this), new PillMessageLook(this) }
{
    PillModel& model = *viewModel.model();
    m_followLater.setSingleShot(true);
    m_followLater.setInterval(0);
    connect(&m_followLater, &QTimer::timeout, this, &PillLook::follow);
    connect(&model, &PillModel::stateChanged, this, &PillLook::follow);
    connect(&viewModel, &PillViewModel::changed, this, [this] {
        if (!m_followLater.isActive())
            m_followLater.start();
    });
    // The first look is the model's, whatever its state.
    m_active.kind = model.shownCase();
    m_timerText = viewModel.timerText();
    m_timerEnding = viewModel.timerEnding();
    m_successCount = viewModel.successText();
    m_active.statusLabel = viewModel.statusLabelText();
    follow();
}

void PillLook::followPending()
{
    if (!m_followLater.isActive())
        return;
    m_followLater.stop();
    follow();
}

PillMessageLook* PillLook::currentMessage() const
{
    return m_messageKind ? m_messages[m_messageSlot] : nullptr;
}

void PillLook::follow()
{
    const PillModel& model = *m_viewModel.model();
    const PillState::Kind kind = model.kind();
    const Active active = m_active;
    const auto others = std::tuple(m_timerText, m_timerEnding, m_successCount, m_suggestionApp);
    const auto messages = std::array { std::pair(m_messages[0]->m_current, m_messages[0]->m_values),
        std::pair(m_messages[1]->m_current, m_messages[1]->m_values) };
    followActive();
    if (kind == PillState::Kind::success)
        m_successCount = m_viewModel.successText();
    if (kind == PillState::Kind::listening && model.locked()) {
        m_timerText = m_viewModel.timerText();
        m_timerEnding = m_viewModel.timerEnding();
    }
    PillMessageLook* entered = nullptr;
    followMessage(entered);
    if (kind == PillState::Kind::suggestion)
        m_suggestionApp = model.message();
    if (m_active != active
        || std::tuple(m_timerText, m_timerEnding, m_successCount, m_suggestionApp) != others)
        emit changed();
    for (int slot = 0; slot < 2; ++slot) {
        if (std::pair(m_messages[slot]->m_current, m_messages[slot]->m_values) != messages[slot])
            emit m_messages[slot]->changed();
    }
    if (entered && entered->kind() == PillModel::Case::Error)
        emit errorEntered(entered);
}

void PillLook::followActive()
{
    const PillModel& model = *m_viewModel.model();
    if (!model.isActive())
        return;
    m_active.kind = model.shownCase();
    m_active.locked = model.locked();
    m_active.agent = model.agent();
    m_active.ring = model.agent() && model.kind() == PillState::Kind::processing
        && model.progress().has_value();
    if (m_active.ring)
        m_active.progress = *model.progress();
    m_active.hasCorrection = model.hasCorrection();
    m_active.corrected = model.corrected();
    m_active.landsHidden = model.landsHidden();
    m_active.transcript = m_viewModel.shownTranscript();
    m_active.rightToLeft = m_viewModel.transcriptRightToLeft();
    // The last words stay while the label fades out.
    if (m_viewModel.hasStatusLabel())
        m_active.statusLabel = m_viewModel.statusLabelText();
    m_active.hasStatusLabel = m_viewModel.hasStatusLabel();
    m_active.cornerRadius = m_viewModel.cornerRadius();
}

void PillLook::followMessage(PillMessageLook*& entered)
{
    const PillModel& model = *m_viewModel.model();
    std::optional<PillModel::Case> now;
    if (isMessage(model.kind()))
        now = model.shownCase();
    // A new kind of message takes the other pill; a new text of the same kind changes in place.
    if (now && m_messageKind && now != m_messageKind)
        m_messageSlot = 1 - m_messageSlot;
    m_messageKind = now;
    for (int slot = 0; slot < 2; ++slot) {
        PillMessageLook& message = *m_messages[slot];
        const bool current = now && slot == m_messageSlot;
        if (current && !message.m_current)
            entered = &message;
        message.m_current = current;
        if (!current)
            continue;
        message.m_values = { model.shownCase(), m_viewModel.messageTone(),
            m_viewModel.messageSymbol(), m_viewModel.messageBefore(),
            m_viewModel.messageHasKeycap(), m_viewModel.messageKeycap(), m_viewModel.messageAfter(),
            model.actionRaw(), model.actionTitle() };
    }
}

} // namespace lumavert
