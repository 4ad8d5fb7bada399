#include "core/agent/AgentRoute.h"

#include "base/ContextHintSources.h"
#include "base/PrivateApps.h"
#include "base/PromptV1.h"

#include <QSet>
#include <QStringView>

namespace lumavert {

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028
        || u == 0x2029;
}

QString withoutLineBreaks(const QString& text)
{
    QString result;
    for (QChar c : text)
        if (!isLineBreak(c))
            result.append(c);
    return result;
}

} // namespace

AgentRoute::AgentRoute(const AgentDecision& decision, bool selected, bool editable)
{
    using D = AgentDecision::Case;
    auto show = [this](const QString& shown) {
        kind = Case::showInWindow;
        text = shown;
    };
    switch (decision.kind) {
    case D::answerHere:
        kind = Case::answerHere;
        text = decision.text;
        return;
    case D::answerWeb:
        kind = Case::answerWeb;
        screen = decision.screen;
        return;
    case D::answerMine:
        kind = Case::answerMine;
        plan = decision.plan;
        return;
    case D::sendTo:
        kind = Case::sendTo;
        app = decision.app;
        person = decision.person;
        text = decision.text;
        return;
    case D::answer:
        kind = Case::answer;
        return;
    case D::fill:
        kind = Case::fill;
        return;
    case D::edit:
        if (!selected) {
            kind = Case::write;
            text = decision.text;
        } else if (editable) {
            kind = Case::edit;
            text = decision.text;
        } else {
            show(decision.text);
        }
        return;
    case D::write:
        if (selected) {
            show(decision.text);
        } else {
            kind = Case::write;
            text = decision.text;
            replyingTo = decision.replyingTo;
        }
        return;
    case D::replace:
        if (!selected) {
            kind = Case::replace;
            text = decision.text;
            from = decision.from;
            to = decision.to;
        } else if (editable) {
            kind = Case::edit;
            text = decision.text;
        } else {
            show(decision.text);
        }
        return;
    }
}

bool AgentRoute::isBrowser(const std::optional<QString>& bundleID)
{
    static const QSet<QString> browsers { QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.google.Chrome"), QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.microsoft.edgemac"), QStringLiteral("com.brave.Browser"),
        QStringLiteral("org.mozilla.firefox"), QStringLiteral("com.operasoftware.Opera"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        // The same browsers by their desktop-file ids here.
        QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("google-chrome"),
        QStringLiteral("chromium"), QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("microsoft-edge"), QStringLiteral("brave-browser"),
        QStringLiteral("com.brave.Browser"), QStringLiteral("opera"),
        QStringLiteral("vivaldi-stable"), QStringLiteral("org.mozilla.firefox") };
    return bundleID && browsers.contains(*bundleID);
}

bool AgentRoute::isEmail(
    const std::optional<QString>& bundleID, const std::optional<QString>& windowTitle)
{
    if (PromptV1::toneCategoryForBundleID(bundleID) == PromptV1::ToneCategory::email)
        return true;
    if (!isBrowser(bundleID) || !windowTitle)
        return false;
    const QString title = windowTitle->toLower();
    for (const char* name :
        { "gmail", "outlook", "yahoo mail", "proton mail", "icloud mail", "fastmail" })
        if (title.contains(QLatin1String(name)))
            return true;
    return false;
}

bool AgentRoute::textMatches(
    const QString& expected, qint64 offset, const std::optional<QString>& fieldText)
{
    if (!fieldText || offset < 0 || fieldText->size() - offset < expected.size())
        return false;
    QString stretch = fieldText->mid(offset, expected.size());
    QString wanted = expected;
    stretch.replace(QChar(0x00A0), QLatin1Char(' '));
    wanted.replace(QChar(0x00A0), QLatin1Char(' '));
    return stretch == wanted;
}

QString AgentRoute::fitReplacement(
    const QString& newText, const QString& replaced, bool keepLineBreaks)
{
    int lead = 0;
    while (lead < replaced.size() && replaced.at(lead).isSpace())
        ++lead;
    if (lead == replaced.size())
        return newText;
    int trail = replaced.size();
    while (trail > lead && replaced.at(trail - 1).isSpace())
        --trail;
    QString leading = replaced.left(lead);
    QString trailing = replaced.mid(trail);
    if (!keepLineBreaks) {
        leading = withoutLineBreaks(leading);
        trailing = withoutLineBreaks(trailing);
    }
    return leading + newText.trimmed() + trailing;
}

namespace AgentPrivacyRules {

AgentPrivacy decide(const std::optional<QString>& bundleID, bool terminal,
    const std::optional<QString>& windowTitle)
{
    if (bundleID && ContextHints::isPrivateApp(*bundleID))
        return AgentPrivacy::refuse;
    if (windowTitle && ContextHints::isPrivateWindow(*windowTitle))
        return AgentPrivacy::spokenOnly;
    if (terminal)
        return AgentPrivacy::selectionOnly;
    return AgentPrivacy::full;
}

} // namespace AgentPrivacyRules

} // namespace lumavert
