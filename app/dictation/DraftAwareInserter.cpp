#include "app/dictation/DraftAwareInserter.h"

#include "core/finishing/CommonWords.h"
#include "core/history/DraftText.h"
#include "core/input/AccessibleTextInserter.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLocale>

namespace lumavert {
namespace {

std::optional<char32_t> scalarBefore(const QString& text, int at)
{
    if (at <= 0)
        return std::nullopt;
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    return c.unicode();
}

std::optional<char32_t> scalarAfter(const QString& text, int at)
{
    if (at >= text.size())
        return std::nullopt;
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

// The dictation now lands here, not through accessibility: the undo of the last accessibility
// insertion must not take back some older text.
void dropReceipt()
{
    AccessibleTextInserter::lastReceipt().reset();
}

// A Qt field of this application with the focus takes the text as a committed input method
// string, as typing would put it.
bool commitToFocusedField(const QString& text)
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
    QCoreApplication::sendEvent(focus, &query);
    if (!query.value(Qt::ImEnabled).toBool() || query.value(Qt::ImReadOnly).toBool())
        return false;
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(focus, &event);
    return true;
}

} // namespace

DraftAwareInserter::DraftAwareInserter(std::shared_ptr<TextInserting> fallback)
    : m_fallback(std::move(fallback))
{
}

void DraftAwareInserter::addInAppField(std::weak_ptr<InAppTextField> field)
{
    m_fields.push_back(std::move(field));
}

void DraftAwareInserter::setLocalTargets(
    LocalTextTargets* targets, qint32 ownPID, std::shared_ptr<Pasteboard> pasteboard)
{
    m_targets = targets;
    m_ownPID = ownPID;
    m_pasteboard = std::move(pasteboard);
}

void DraftAwareInserter::setSpelling(std::shared_ptr<SpellChecker> spelling)
{
    m_spelling = std::move(spelling);
    m_language.reset();
}

QString DraftAwareInserter::spellingLanguage(const QStringList& available, const QString& locale)
{
    for (const QString& candidate :
        { locale, locale.section(u'_', 0, 0), QStringLiteral("en_US"), QStringLiteral("en") }) {
        if (!candidate.isEmpty() && available.contains(candidate))
            return candidate;
    }
    return {};
}

bool DraftAwareInserter::shouldLowercase(const QString& word) const
{
    if (!m_spelling)
        return CommonWords::contains(word);
    if (!m_language)
        m_language = spellingLanguage(m_spelling->availableLanguages(), QLocale::system().name());
    if (m_language->isEmpty())
        return CommonWords::contains(word);
    if (word.isEmpty() || !m_spelling->isCorrect(word, *m_language))
        return false;
    const QString capitalised = word.left(1).toUpper() + word.mid(1);
    return m_spelling->isCorrect(capitalised, *m_language);
}

QCoro::Task<InsertionOutcome> DraftAwareInserter::insert(QString text, DictationContext context)
{
    m_lastLandedInDraft = false;
    for (const std::weak_ptr<InAppTextField>& weak : m_fields) {
        const std::shared_ptr<InAppTextField> field = weak.lock();
        if (field && field->takesTyping()) {
            dropReceipt();
            field->type(text);
            co_return InsertionOutcome::inserted;
        }
    }
    const bool replacing = context.selectedText && !context.selectedText->isEmpty();
    if (m_targets) {
        // The quick draft takes a dictation even while another application is in front.
        if (LocalTextView* view = m_targets->activeDraftEditor();
            view && m_targets->activeEditorInPanel()) {
            dropReceipt();
            if (insert(text, replacing, *view)) {
                m_lastLandedInDraft = true;
                co_return InsertionOutcome::inserted;
            }
        }
        if (context.targetPID && *context.targetPID == m_ownPID) {
            dropReceipt();
            if (LocalTextView* view = m_targets->activeDraftEditor()) {
                if (insert(text, replacing, *view)) {
                    m_lastLandedInDraft = true;
                    co_return InsertionOutcome::inserted;
                }
            } else if (!replacing && commitToFocusedField(text)) {
                co_return InsertionOutcome::inserted;
            }
            m_editTarget.reset();
            copy(text);
            co_return InsertionOutcome::fellBackToClipboard;
        }
    }
    // The fallback outlives this call even if the inserter goes meanwhile.
    const std::shared_ptr<TextInserting> fallback = m_fallback;
    co_return co_await fallback->insert(std::move(text), std::move(context));
}

std::optional<QString> DraftAwareInserter::takeDraftSelection()
{
    m_editTarget.reset();
    LocalTextView* view = m_targets ? m_targets->activeDraftEditor() : nullptr;
    if (!view || view->selectionLength() <= 0)
        return std::nullopt;
    // Selected while speaking: the words go after it, and it is no spoken edit's.
    if (m_startSelection && m_startSelection->length == 0)
        return std::nullopt;
    const Range range { view->selectionStart(), view->selectionLength() };
    const QString selected = view->text().mid(range.start, range.length);
    if (selected.trimmed().isEmpty())
        return std::nullopt;
    m_editTarget = EditTarget { range, selected };
    return selected;
}

void DraftAwareInserter::noteStartSelection()
{
    LocalTextView* view = m_targets ? m_targets->activeDraftEditor() : nullptr;
    setStartSelection(view
            ? std::optional(Range { view->selectionStart(), view->selectionLength() })
            : std::nullopt);
}

bool DraftAwareInserter::insert(const QString& text, bool replacing, LocalTextView& view)
{
    view.commitPreedit();
    const bool caretAtStart = m_startSelection && m_startSelection->length == 0;
    m_startSelection.reset();
    if (replacing) {
        const bool changed = replaceTarget(text, view);
        m_editTarget.reset();
        return changed;
    }
    const int start = view.selectionStart();
    const int length = view.selectionLength();
    m_editTarget.reset();
    int point = start;
    if (length > 0 && caretAtStart) {
        // Selected while speaking: the text goes after the selection, which stays.
        point = start + length;
    } else if (length > 0) {
        return view.replace(start, length, text);
    }
    const QString whole = view.text();
    const QString before = whole.left(point);
    const QString after = whole.mid(point);
    QString fitted = DraftText::fitForInsertion(
        text, before, after, [this](const QString& word) { return shouldLowercase(word); });
    fitted = DraftText::spaceForInsertion(
        fitted, scalarBefore(whole, point), scalarAfter(whole, point));
    return view.replace(point, 0, fitted);
}

bool DraftAwareInserter::replaceTarget(const QString& text, LocalTextView& view)
{
    if (!m_editTarget)
        return false;
    const QString whole = view.text();
    const Range range = m_editTarget->range;
    const QString& target = m_editTarget->text;
    if (range.start >= 0 && range.start + range.length <= whole.size()
        && whole.mid(range.start, range.length) == target)
        return view.replace(range.start, range.length, text);
    const qsizetype first = whole.indexOf(target);
    if (target.isEmpty() || first < 0 || whole.indexOf(target, first + 1) >= 0)
        return false;
    return view.replace(int(first), int(target.size()), text);
}

void DraftAwareInserter::copy(const QString& text)
{
    if (m_pasteboard)
        m_pasteboard->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
}

} // namespace lumavert
