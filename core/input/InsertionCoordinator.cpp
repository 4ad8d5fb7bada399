#include "core/input/InsertionCoordinator.h"

#include "base/Log.h"
#include "core/history/DraftText.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/input/AppQuirks.h"
#include "core/input/FieldWrite.h"
#include "core/input/FocusTarget.h"
#include "core/input/PasteKeys.h"
#include "core/input/PasteboardSnapshot.h"
#include "core/input/SecureInput.h"

namespace lumavert {

namespace {

std::optional<char32_t> lastScalar(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QList<uint> scalars = text.right(2).toUcs4();
    return char32_t(scalars.last());
}

std::optional<char32_t> firstScalar(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return char32_t(text.left(2).toUcs4().first());
}

// Text glued to its neighbours ("tonight.Testing") reads as a typo the user has to mend.
QString fitted(const QString& text, const AccessibleTextInserter::Surroundings& around,
    const std::function<bool(const QString&)>& isCommonWord)
{
    const QString fit = DraftText::fitForInsertion(text, around.before, around.after, isCommonWord);
    return DraftText::spaceForInsertion(fit, lastScalar(around.before), firstScalar(around.after));
}

// Chosen text keeps its words and case; only the word before the caret gets its space.
QString spacedAfter(const QString& text, const QString& before)
{
    return DraftText::spaceForInsertion(text, lastScalar(before), std::nullopt);
}

LandingTrail::Place placeOf(const InsertionCoordinator::Services& services,
    const DictationContext& context, const std::optional<Accessibility::FocusedText>& read)
{
    LandingTrail::Place place;
    place.pid = context.targetPID.value_or(0);
    place.window = services.workspace->frontmostWindow();
    place.element = read
        ? std::optional(read->element)
        : services.accessibility->focusedElement(AccessibleTextInserter::insertTimeout);
    return place;
}

bool caretAtRemoved(
    const InsertionCoordinator::Services& services, const AccessibleTextInserter::Removed& removed)
{
    return services.accessibility->selectedRange(
               removed.element, AccessibleTextInserter::insertTimeout)
        == Accessibility::Range { removed.range.location, 0 };
}

// The focused field the paste goes to and what it should then hold, when it can be read.
std::optional<std::pair<Accessibility::Element, FieldWrite::Expected>> pasteExpected(
    const InsertionCoordinator::Services& services,
    const std::optional<Accessibility::FocusedText>& read,
    const std::optional<AccessibleTextInserter::Removed>& removed, const QString& text)
{
    Accessibility& accessibility = *services.accessibility;
    const auto timeout = AccessibleTextInserter::insertTimeout;
    const std::optional<Accessibility::Element> element = removed
        ? std::optional(removed->element)
        : (read ? std::optional(read->element) : std::nullopt);
    // A page's document does not hold what its fields hold: only a field is read back.
    using Role = Accessibility::Role;
    const bool field = read
        && (read->role == Role::textField || read->role == Role::textArea
            || read->role == Role::searchField || read->role == Role::comboBox);
    if (!element || !read || !read->value || (!removed && !field))
        return std::nullopt;
    if (accessibility.focusedElement(timeout) != *element)
        return std::nullopt;
    const auto now = accessibility.value(*element, timeout);
    if (!now)
        return std::nullopt;
    const auto selected = accessibility.selectedRange(*element, timeout)
                              .value_or(Accessibility::Range { int(now->size()), 0 });
    return std::pair { *element, FieldWrite::Expected { *now, selected, text } };
}

// What a set took away goes back where it was: by the field itself, else by the application's
// own undo while it is still in front.
QCoro::Task<> putBackRemoved(InsertionCoordinator::Services services,
    AccessibleTextInserter::Removed removed, QString text, bool onTarget)
{
    FieldWrite lone(*services.accessibility, *services.clock, removed.element,
        { removed.before, removed.range, text }, AccessibleTextInserter::insertTimeout);
    if (co_await lone.putBack()) {
        qCInfo(Log::insertion()).noquote() << "the deleted selection was put back";
        co_return;
    }
    if (onTarget && lone.lastRead()
        && FieldWrite::judge(lone.expected(), lone.lastRead()) == FieldWrite::Seen::deletedOnly) {
        FieldWrite undo(*services.accessibility, *services.clock, removed.element,
            { *lone.lastRead(), { removed.range.location, 0 },
                removed.before.mid(removed.range.location, removed.range.length) },
            AccessibleTextInserter::insertTimeout);
        PasteInserter keys(services.pasteboard, services.keys, *services.clock);
        if (co_await keys.postUndo() && co_await undo.settle() == FieldWrite::Seen::holds) {
            qCInfo(Log::insertion()).noquote() << "the deleted selection was put back by Ctrl+Z";
            co_return;
        }
    }
    qCWarning(Log::insertion()).noquote() << "the deleted selection could not be put back";
}

} // namespace

InsertionCoordinator::InsertionCoordinator(Services services)
    : m_services(std::move(services))
    , m_paster(m_services.pasteboard, m_services.keys, *m_services.clock)
    , m_trail(std::make_shared<LandingTrail>(m_services.activity))
    , m_ignored(std::make_shared<AccessibleTextInserter::IgnoredSets>())
{
}

QCoro::Task<InsertionOutcome> InsertionCoordinator::insert(QString text, DictationContext context)
{
    // The services stay alive for the whole delivery, even if the coordinator does not.
    const Services services = m_services;
    const std::shared_ptr<LandingTrail> trail = m_trail;
    const std::shared_ptr<AccessibleTextInserter::IgnoredSets> ignored = m_ignored;
    PasteInserter paster(services.pasteboard, services.keys, *services.clock);
    PasteInserter::forgetPasteRead();
    if (SecureInput::isActive()) {
        qCCritical(Log::insertion()).noquote()
            << "secure input active at insert time — refusing (text in History only)";
        co_return InsertionOutcome::blockedSecureField;
    }

    FocusTarget focus(*services.accessibility, *services.workspace);
    const auto stillOnTarget
        = [&] { return !context.targetPID || focus.isStillOnTarget(*context.targetPID); };
    if (!stillOnTarget()) {
        const QString name
            = context.targetAppName.isEmpty() ? QStringLiteral("?") : context.targetAppName;
        qCInfo(Log::insertion()).noquote() << "left" << Log::priv(name) << "— no blind paste";
        paster.copyOnly(text);
        co_return InsertionOutcome::frontmostChanged;
    }

    const bool terminal
        = context.terminal || AppQuirks::forcePaste().contains(context.targetAppBundleID);
    AccessibleTextInserter inserter(*services.accessibility, *services.clock, ignored);
    // Where the field can't be read, the place is kept: a paste that lands there is noted.
    std::optional<LandingTrail::Place> place;
    // Read once: what the fitting sees is what the insertion replaces, and what a paste is
    // checked against.
    std::optional<Accessibility::FocusedText> read;
    if (!terminal)
        read = inserter.read();
    if (services.fitToSurroundings || context.exactText) {
        auto around = terminal ? std::nullopt
                               : AccessibleTextInserter::surroundings(read, context.targetPID);
        if (!around) {
            place = placeOf(services, context, read);
            if (const auto last = trail->lastAt(*place))
                around = AccessibleTextInserter::Surroundings { *last, QString() };
        }
        if (around)
            text = context.exactText ? spacedAfter(text, around->before)
                                     : fitted(text, *around, services.fitToSurroundings);
    }
    qCDebug(Log::insertion()) << "field read for the insertion";
    // A text that lands by any other road than a noted paste ends what the trail knew.
    trail->forget();
    const std::optional<QString> bundleID = context.targetAppBundleID.isEmpty()
        ? std::nullopt
        : std::optional<QString>(context.targetAppBundleID);
    const AccessibleTextInserter::Result result = co_await inserter.insert(
        text, context.targetPID, bundleID, context.terminal || context.pasteOnly, read);

    switch (result) {
    case AccessibleTextInserter::Result::landed:
        qCInfo(Log::insertion()).noquote() << "inserted via AX";
        co_return InsertionOutcome::inserted;
    case AccessibleTextInserter::Result::unseen:
        qCInfo(Log::insertion()).noquote() << "inserted via AX, not read back";
        co_return InsertionOutcome::inserted;
    case AccessibleTextInserter::Result::secure:
        qCCritical(Log::insertion()).noquote()
            << "password field focused — refusing (text in History only)";
        co_return InsertionOutcome::blockedSecureField;
    case AccessibleTextInserter::Result::focusElsewhere:
        paster.copyOnly(text);
        co_return InsertionOutcome::frontmostChanged;
    case AccessibleTextInserter::Result::notPossible:
        break;
    }

    // A set that deleted the selection and wrote nothing left the caret where the selection
    // was: the paste writes there, or the user's text is put back.
    const std::optional<AccessibleTextInserter::Removed> removed = inserter.removed();
    if (!stillOnTarget()) {
        qCInfo(Log::insertion()).noquote() << "left the target during AX attempt — no blind paste";
        if (removed)
            co_await putBackRemoved(services, *removed, text, false);
        paster.copyOnly(text);
        co_return InsertionOutcome::frontmostChanged;
    }
    if (removed && !caretAtRemoved(services, *removed)) {
        co_await putBackRemoved(services, *removed, text, true);
        qCInfo(Log::insertion()).noquote() << "left on the clipboard";
        paster.copyOnly(text);
        co_return InsertionOutcome::fellBackToClipboard;
    }
    if (PasteboardSnapshot::holdsSecret(*services.pasteboard)) {
        qCInfo(Log::insertion()).noquote()
            << "the clipboard holds a password manager's copy — the text replaces it";
        if (removed)
            co_await putBackRemoved(services, *removed, text, true);
        paster.copyOnly(text);
        co_return InsertionOutcome::fellBackToClipboard;
    }

    // A field that can be read shows whether the paste went in.
    std::optional<FieldWrite> check;
    if (auto expected = pasteExpected(services, read, removed, text))
        check.emplace(*services.accessibility, *services.clock, expected->first,
            std::move(expected->second), AccessibleTextInserter::insertTimeout);
    const PasteShortcut shortcut = PasteKeys::of(context.targetAppBundleID, context.terminal);
    if (!co_await paster.paste(text, shortcut)) {
        if (removed)
            co_await putBackRemoved(services, *removed, text, true);
        paster.copyOnly(text);
        co_return InsertionOutcome::fellBackToClipboard;
    }
    qCInfo(Log::insertion()).noquote() << "Ctrl+V posted (delivery is best-effort)";
    // A target that never reads the offered text did not take the paste (a binding it lacks):
    // the text stays on the clipboard for the user rather than counting as inserted.
    if (co_await PasteInserter::waitForPasteRead(pasteReadTimeout, *services.clock)) {
        const FieldWrite::Seen seen = check
            ? co_await check->settle(std::nullopt, FieldWrite::pasteBound)
            : FieldWrite::Seen::unreadable;
        if (FieldWrite::landed(seen)) {
            qCInfo(Log::insertion()).noquote() << "pasted, seen in the field";
            co_return InsertionOutcome::inserted;
        }
        if (seen == FieldWrite::Seen::unreadable) {
            qCInfo(Log::insertion()).noquote() << "pasted — the field can't be read back";
            if (place)
                trail->note(*place, text);
            co_return InsertionOutcome::inserted;
        }
        // Where the selection went for nothing, a field that still shows just that took none
        // of the paste either.
        if (!removed || seen != FieldWrite::Seen::unchanged) {
            // Read by the target, so never offered a second time: a toolkit may show it later.
            qCInfo(Log::insertion()).noquote()
                << "pasted — read by the target, not yet seen in the field";
            co_return InsertionOutcome::inserted;
        }
        qCInfo(Log::insertion()).noquote()
            << "paste read but the field kept its text — text left on the clipboard";
    } else {
        qCInfo(Log::insertion()).noquote()
            << "paste not read by the target — text left on the clipboard";
    }
    if (removed)
        co_await putBackRemoved(services, *removed, text, stillOnTarget());
    paster.copyOnly(text);
    co_return InsertionOutcome::fellBackToClipboard;
}

} // namespace lumavert
