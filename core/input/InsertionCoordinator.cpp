#include "core/input/InsertionCoordinator.h"

#include "core/base/Log.h"
#include "core/history/DraftText.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/input/AppQuirks.h"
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

} // namespace

InsertionCoordinator::InsertionCoordinator(Services services)
    : m_services(std::move(services))
    , m_paster(m_services.pasteboard, m_services.keys, *m_services.clock)
    , m_trail(std::make_shared<LandingTrail>(m_services.activity))
{
}

QCoro::Task<InsertionOutcome> InsertionCoordinator::insert(QString text, DictationContext context)
{
    // The services stay alive for the whole delivery, even if the coordinator does not.
    const Services services = m_services;
    const std::shared_ptr<LandingTrail> trail = m_trail;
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
    AccessibleTextInserter inserter(*services.accessibility, *services.clock);
    // Where the field can't be read, the place is kept: a paste that lands there is noted.
    std::optional<LandingTrail::Place> place;
    // Read once: what the fitting sees is what the insertion replaces.
    std::optional<Accessibility::FocusedText> read;
    if (services.fitToSurroundings || context.exactText) {
        if (!terminal)
            read = inserter.read();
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

    if (!stillOnTarget()) {
        qCInfo(Log::insertion()).noquote() << "left the target during AX attempt — no blind paste";
        paster.copyOnly(text);
        co_return InsertionOutcome::frontmostChanged;
    }
    if (PasteboardSnapshot::holdsSecret(*services.pasteboard)) {
        qCInfo(Log::insertion()).noquote()
            << "the clipboard holds a password manager's copy — the text replaces it";
        paster.copyOnly(text);
        co_return InsertionOutcome::fellBackToClipboard;
    }
    const PasteShortcut shortcut = PasteKeys::of(context.targetAppBundleID, context.terminal);
    if (!co_await paster.paste(text, shortcut)) {
        paster.copyOnly(text);
        co_return InsertionOutcome::fellBackToClipboard;
    }
    qCInfo(Log::insertion()).noquote() << "Ctrl+V posted (delivery is best-effort)";
    // A target that never reads the offered text did not take the paste (a binding it lacks):
    // the text stays on the clipboard for the user rather than counting as inserted.
    if (co_await PasteInserter::waitForPasteRead(pasteReadTimeout, *services.clock)) {
        if (place)
            trail->note(*place, text);
        co_return InsertionOutcome::inserted;
    }
    qCInfo(Log::insertion()).noquote()
        << "paste not read by the target — text left on the clipboard";
    paster.copyOnly(text);
    co_return InsertionOutcome::fellBackToClipboard;
}

} // namespace lumavert
