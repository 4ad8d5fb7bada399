#include "app/ask/FormFiller.h"

#include "app/context/AccessibilityWaker.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/TextInserting.h"
#include "core/agent/AgentRoute.h"
#include "core/agent/FormFill.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "core/input/PasteInserter.h"
#include "platform/Clock.h"
#include "platform/KeyEvents.h"
#include "platform/Workspace.h"

#include <QFuture>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace lumavert {
namespace {

using Role = Accessibility::Role;

QString trimmed(const QString& text)
{
    return text.trimmed();
}

bool centreInside(const QRectF& frame, const QRectF& window)
{
    return !window.isNull() && window.contains(frame.center());
}

int wordCount(const QString& text)
{
    static const QRegularExpression runs(QStringLiteral("\\S+"));
    int count = 0;
    for (auto it = runs.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

FormFiller::FormFiller(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.clock)
        m_dependencies.clock = &Clock::system();
}

template<typename F> auto FormFiller::call(F work) -> QFuture<decltype(work())>
{
    if (!m_dependencies.detachCalls)
        return QtFuture::makeReadyFuture(work());
    return runInPool(std::move(work));
}

QCoro::Task<std::optional<QString>> FormFiller::valueNow(Element element)
{
    auto reading = call([this, element] { return readValue(element); });
    co_await reading;
    co_return reading.result();
}

QCoro::Task<bool> FormFiller::focusedNow(Element element, qint32 pid)
{
    auto asking = call([this, element, pid] { return isFocused(element, pid); });
    co_await asking;
    co_return asking.result();
}

bool FormFiller::readingOrder(const Field& a, const Field& b)
{
    if (std::abs(a.frame.top() - b.frame.top()) > 4)
        return a.frame.top() < b.frame.top();
    return a.frame.left() < b.frame.left();
}

std::optional<QString> FormFiller::bundleOf(qint32 pid)
{
    if (!m_dependencies.workspace)
        return std::nullopt;
    const auto running = m_dependencies.workspace->runningApplication(pid);
    if (!running || running->bundleIdentifier.isEmpty())
        return std::nullopt;
    return running->bundleIdentifier;
}

bool FormFiller::frontIs(qint32 pid)
{
    if (!m_dependencies.workspace)
        return false;
    const auto front = m_dependencies.workspace->frontmostApplication();
    return front && front->processIdentifier == pid;
}

void FormFiller::stop()
{
    m_cancel.cancel();
}

QCoro::Task<FormFiller::Outcome> FormFiller::fill(
    qint32 pid, QString spoken, std::shared_ptr<TextModel> model, SendScope send)
{
    // A fresh token per fill: a stop meant for an earlier one does not reach this one.
    m_cancel = CancelToken();
    const CancelToken cancel = m_cancel;
    const auto tell = [this](std::optional<QString> text) { emit statusChanged(std::move(text)); };
    const auto advance = [this](std::optional<double> share) { emit progressChanged(share); };

    m_filled.clear();
    const std::optional<QString> bundle = bundleOf(pid);
    if (m_dependencies.waker) {
        m_dependencies.waker->wakeIfNeeded(bundle, pid, 30);
        co_await m_dependencies.waker->settled(pid);
    }

    auto walking = call([this, pid] { return readForm(pid); });
    co_await walking;
    const Form form = walking.result();
    if (form.fields.empty())
        co_return NotFilled { QStringLiteral(
            "There's no empty field on screen. Scroll to the form and ask again.") };

    const QString userName = SettingsStore().userName();
    FormFill::Details details;
    for (const Snippet& snippet : SnippetStore::snippets()) {
        if (!details.contains(snippet.trigger))
            details.insert(snippet.trigger, snippet.expansion);
    }
    if (details.isEmpty())
        co_return NotFilled { FormFill::noDetailsMessage() };

    Overlay* overlay = m_dependencies.overlay;
    const QRectF windowFrame = form.window;
    std::optional<TargetWindow> target;
    if (overlay) {
        auto finding
            = call([overlay, pid, windowFrame] { return overlay->findWindow(pid, windowFrame); });
        co_await finding;
        target = finding.result();
    }
    if (overlay) {
        overlay->show(target, windowFrame);
        for (const Field& field : form.fields) {
            if (FormFill::isSensitiveField(field.label))
                overlay->lock(FormFill::isRightToLeft(field.label), field.frame);
        }
        for (const Field& field : form.secure)
            overlay->lock(FormFill::isRightToLeft(field.label), field.frame);
    }
    const auto hideSoon = [overlay] {
        if (overlay)
            overlay->hideSoon();
    };
    tell(QStringLiteral("Reading the form"));
    advance(0.0);

    QStringList labels;
    for (const Field& field : form.fields)
        labels << field.label;
    const QString prompt = FormFill::prompt(labels, userName, details, spoken);
    SendContext context(QStringLiteral("agent form"));
    context.textWords = wordCount(spoken);
    context.screenChars = int(labels.join(QString()).size());
    // Awaited by name, outside a conditional expression: GCC 12 freed the answer of a co_await
    // there while it was still read, once the model's answer came after a real wait.
    TextModel::Result reply = tl::unexpected(WritingToolsError::other(QStringLiteral("no model")));
    if (model) {
        auto asking = model->generate(prompt, TextModel::Call(send.withContext(context)));
        reply = co_await asking;
    }
    if (!reply) {
        hideSoon();
        co_return NotFilled { QStringLiteral("Couldn't reach Gemini, so nothing was filled.") };
    }

    const FormFill::Answers values = FormFill::answers(*reply, labels, userName, details);
    qCInfo(Log::agent()).noquote() << QStringLiteral("form: %1 fields, %2 values to fill")
                                          .arg(form.fields.size())
                                          .arg(values.size());
    const int count = int(values.size());
    QSet<int> done;
    bool stopped = false;
    tell(FormFill::progressText(0, count));
    // A click after this point is the user taking over.
    const std::optional<quint64> pressesAtStart
        = m_dependencies.keyEvents ? m_dependencies.keyEvents->leftButtonPresses() : std::nullopt;

    int position = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++position) {
        const int index = it.key();
        const QString value = it.value();
        const Field field = form.fields.at(std::size_t(index));
        const std::optional<quint64> presses = m_dependencies.keyEvents
            ? m_dependencies.keyEvents->leftButtonPresses()
            : std::nullopt;
        if (cancel.isCancelled() || !frontIs(pid)
            || (pressesAtStart && presses && *presses != *pressesAtStart)) {
            stopped = true;
            break;
        }
        if (!co_await focus(field.element, pid)) {
            qCInfo(Log::agent()).noquote()
                << QStringLiteral("form: couldn't focus field %1").arg(index + 1);
            continue;
        }
        auto framing = call([this, field] { return currentFrame(field); });
        co_await framing;
        const QRectF box = framing.result();
        const std::optional<int> layer = overlay
            ? overlay->highlight(box, count < 2 ? 0.0 : double(position) / (count - 1))
            : std::nullopt;
        if (const std::optional<QString> held = co_await type(value, field.element, pid)) {
            done.insert(index);
            // As the field shows it: the undo finds it unchanged by that.
            m_filled.emplace_back(field.element, *held);
        } else {
            qCInfo(Log::agent()).noquote()
                << QStringLiteral("form: couldn't type into field %1").arg(index + 1);
            const Element element = field.element;
            const std::optional<QString> left = co_await valueNow(element);
            // The undo clears whatever the attempt left behind.
            if (left && !left->isEmpty())
                m_filled.emplace_back(field.element, *left);
        }
        if (overlay)
            overlay->fade(layer);
        tell(FormFill::progressText(int(done.size()), count));
        advance(double(position + 1) / count);
    }

    m_lastFilledPid = pid;
    // Keeps the tree awake for an undo.
    if (m_dependencies.waker)
        m_dependencies.waker->wakeIfNeeded(bundle, pid, 15);
    qCInfo(Log::agent()).noquote() << QStringLiteral("form: %1 of %2 filled%3")
                                          .arg(done.size())
                                          .arg(form.fields.size())
                                          .arg(stopped ? QStringLiteral(" (stopped)") : QString());
    Outcome outcome;
    if (!done.isEmpty()) {
        if (!stopped) {
            if (const auto next = FormFill::nextFieldIndex(labels, done))
                (void)co_await focus(form.fields.at(std::size_t(*next)).element, pid);
        }
        outcome = Filled { FormFill::progressResult(int(done.size()),
                               int(form.fields.size() + form.secure.size()), stopped),
            stopped };
    } else if (stopped) {
        outcome = Filled { QStringLiteral("Stopped. Nothing was filled in."), true };
    } else if (count > 0) {
        outcome = NotFilled { FormFill::cannotTypeMessage() };
    } else {
        outcome = NotFilled { FormFill::resultMessage(0, int(form.fields.size()), {}) };
    }
    hideSoon();
    co_return outcome;
}

FormFiller::Form FormFiller::readForm(qint32 pid)
{
    Form form;
    AccessibilityReader* reader = m_dependencies.reader.get();
    if (!reader)
        return form;
    const auto application = reader->application(pid, callTimeout);
    if (!application)
        return form;
    const auto window = reader->focusedWindow(*application, callTimeout);
    if (!window)
        return form;
    form.window = reader->frame(*window, callTimeout).value_or(QRectF());

    const qint64 start = m_dependencies.clock->monotonicMs();
    std::vector<Element> stack { *window };
    int budget = elementBudget;
    while (!stack.empty() && budget > 0 && int(form.fields.size()) < fieldLimit
        && m_dependencies.clock->monotonicMs() - start < walkTime.count()) {
        const Element element = stack.back();
        stack.pop_back();
        --budget;
        const Role role = reader->role(element, callTimeout).value_or(Role::other);
        const bool textRole = role == Role::textField || role == Role::textArea
            || role == Role::searchField || role == Role::passwordText;
        // A combo box is a field only when it takes text itself; else its entry is found inside.
        const bool textCombo = role == Role::comboBox
            && reader->offersEditableText(element, callTimeout).value_or(false);
        if (textRole || textCombo) {
            const QString name = label(element);
            if (role == Role::passwordText) {
                if (const auto frame = reader->frame(element, callTimeout);
                    frame && centreInside(*frame, form.window))
                    form.secure.push_back({ element, name, *frame });
                continue;
            }
            if (role == Role::searchField || name.isEmpty())
                continue;
            if (!trimmed(readValue(element).value_or(QString())).isEmpty())
                continue;
            if (!isWritable(element))
                continue;
            const auto frame = reader->frame(element, callTimeout);
            if (frame && frame->width() > 20 && frame->height() > 10
                && centreInside(*frame, form.window))
                form.fields.push_back({ element, name, *frame });
            continue;
        }
        if (const auto children = reader->children(element, callTimeout))
            for (const Element& child : *children)
                stack.push_back(child);
    }
    std::stable_sort(form.fields.begin(), form.fields.end(), readingOrder);
    return form;
}

QString FormFiller::label(const Element& element)
{
    AccessibilityReader* reader = m_dependencies.reader.get();
    if (!reader)
        return {};
    if (const QString name = trimmed(reader->name(element, callTimeout).value_or(QString()));
        !name.isEmpty())
        return name;
    // The label beside the field: its name, else its text.
    if (const auto labels = reader->labelledBy(element, callTimeout);
        labels && !labels->isEmpty()) {
        const Element& by = labels->constFirst();
        QString text = trimmed(reader->name(by, callTimeout).value_or(QString()));
        if (text.isEmpty())
            text = trimmed(reader->text(by, 0, -1, callTimeout).value_or(QString()));
        if (!text.isEmpty())
            return text;
    }
    if (const QString description
        = trimmed(reader->description(element, callTimeout).value_or(QString()));
        !description.isEmpty())
        return description;
    if (const auto attributes = reader->objectAttributes(element, callTimeout))
        return trimmed(attributes->value(QStringLiteral("placeholder-text")));
    return {};
}

bool FormFiller::isWritable(const Element& element)
{
    AccessibilityReader* reader = m_dependencies.reader.get();
    if (!reader)
        return false;
    // Typing goes through edited text: a field without it cannot take a value.
    if (!reader->offersEditableText(element, callTimeout).value_or(false))
        return false;
    const auto states = reader->states(element, callTimeout);
    return !states || (states->enabled && states->editable);
}

bool FormFiller::isFocused(const Element& element, qint32 pid)
{
    AccessibilityReader* reader = m_dependencies.reader.get();
    if (!reader)
        return false;
    const auto application = reader->application(pid, callTimeout);
    if (!application)
        return false;
    const auto focused = reader->focusedElement(*application, callTimeout);
    return focused && *focused == element;
}

QCoro::Task<bool> FormFiller::focus(Element element, qint32 pid)
{
    AccessibilityReader* reader = m_dependencies.reader.get();
    if (!reader)
        co_return false;
    auto grabbing = call([reader, element] { return reader->grabFocus(element, callTimeout); });
    co_await grabbing;
    for (int attempt = 0; attempt < focusPolls; ++attempt) {
        co_await m_dependencies.clock->sleep(focusPoll);
        if (co_await focusedNow(element, pid))
            co_return true;
    }
    co_return false;
}

QRectF FormFiller::currentFrame(const Field& field)
{
    AccessibilityReader* reader = m_dependencies.reader.get();
    if (!reader)
        return field.frame;
    return reader->frame(field.element, callTimeout).value_or(field.frame);
}

std::optional<QString> FormFiller::readValue(const Element& element)
{
    AccessibilityReader* reader = m_dependencies.reader.get();
    if (!reader)
        return std::nullopt;
    return reader->text(element, 0, -1, callTimeout);
}

QCoro::Task<std::optional<QString>> FormFiller::type(QString value, Element element, qint32 pid)
{
    if (!m_dependencies.inserter)
        co_return std::nullopt;
    if (!co_await focusedNow(element, pid))
        co_return std::nullopt;
    DictationContext context;
    const std::optional<QString> bundle = bundleOf(pid);
    context.targetAppBundleID = bundle.value_or(QString());
    context.targetPID = pid;
    context.pasteOnly = AgentRoute::isBrowser(bundle);
    context.exactText = true;
    const InsertionOutcome outcome
        = co_await m_dependencies.inserter->insert(value, std::move(context));
    if (outcome != InsertionOutcome::inserted)
        co_return std::nullopt;
    co_return co_await waitForValue(element, value);
}

QCoro::Task<std::optional<QString>> FormFiller::waitForValue(Element element, QString value)
{
    for (int attempt = 0; attempt < valuePolls; ++attempt) {
        const std::optional<QString> now = co_await valueNow(element);
        if (now && FormFill::holdsValue(*now, value))
            co_return now;
        co_await m_dependencies.clock->sleep(valuePoll);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::pair<int, int>>> FormFiller::undoFill()
{
    if (!m_lastFilledPid || !frontIs(*m_lastFilledPid))
        co_return std::nullopt;
    const qint32 pid = *m_lastFilledPid;
    if (m_dependencies.waker) {
        m_dependencies.waker->wakeIfNeeded(bundleOf(pid), pid, 30);
        co_await m_dependencies.waker->settled(pid);
    }

    const std::vector<std::pair<Element, QString>> entries = m_filled;
    const int total = int(entries.size());
    int cleared = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const Element element = it->first;
        const std::optional<QString> current = co_await valueNow(element);
        // Changed by the user since, or unreadable: theirs now.
        if (!FormFill::stillFilled(current, it->second))
            continue;
        bool done = false;
        for (int attempt = 0; attempt < 2 && !done; ++attempt) {
            if (!co_await focus(element, pid))
                continue;
            if (!m_dependencies.paster || !co_await m_dependencies.paster->postClearField())
                continue;
            for (int check = 0; check < clearPolls && !done; ++check) {
                co_await m_dependencies.clock->sleep(clearPoll);
                const std::optional<QString> after = co_await valueNow(element);
                done = !after || after->isEmpty();
            }
        }
        if (done)
            ++cleared;
    }
    m_filled.clear();
    co_return std::pair(cleared, total);
}

} // namespace lumavert
