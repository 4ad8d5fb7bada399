#pragma once

// What must hold for any model reply, however it is written: shared by the fuzz target and the
// corpus replay test.

#include "core/agent/AgentDecision.h"
#include "core/agent/AgentPrompt.h"

#include <QString>
#include <QStringList>

namespace lumavert::fuzz {

// Inputs up to this size are also read with the grammar's plain patterns, whose answers the
// hand-written searches must equal; longer ones would only make the pattern slow.
inline constexpr int patternCompareLimit = 4096;
// The marker's pattern starts with \s*, so a long run of white space without the marker costs
// the square of its length (about 100 ms for 4,096 spaces): the fuzzer, which makes such runs
// all the time, compares shorter inputs only.
inline constexpr int fuzzPatternCompareLimit = 512;

inline bool isBlankText(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The violated invariants, empty when all hold.
inline QStringList agentReplyViolations(
    const QString& reply, int patternLimit = patternCompareLimit)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };

    const auto [found, stripped] = AgentDecision::stripNeedsScreen(reply);
    check(found || stripped == reply, "an unmarked reply comes back unchanged");
    if (found)
        check(stripped == stripped.trimmed(), "a stripped reply is trimmed");

    const auto decision = AgentDecision::parse(stripped);
    if (decision) {
        using Case = AgentDecision::Case;
        switch (decision->kind) {
        case Case::answerHere:
        case Case::edit:
        case Case::write:
            check(!isBlankText(decision->text), "a written or answered text is not blank");
            break;
        case Case::replace:
            check(!isBlankText(decision->text), "a replacement is not blank");
            check(!decision->from.isEmpty() && !decision->to.isEmpty(), "a replace has both ends");
            break;
        case Case::sendTo:
            check(!decision->text.isEmpty() && decision->text == decision->text.trimmed(),
                "a message is trimmed and not empty");
            check(!decision->app.isEmpty() && !decision->person.isEmpty(),
                "a message has an app and a person");
            break;
        case Case::answerMine:
            check(decision->plan.terms.size() <= 12, "a plan has at most twelve terms");
            for (const QString& term : decision->plan.terms)
                check(!term.isEmpty(), "a plan has no empty term");
            if (decision->plan.from && decision->plan.to)
                check(decision->plan.from->isValid() && decision->plan.to->isValid(),
                    "plan dates are valid");
            break;
        default:
            break;
        }
        const auto mapped = AgentDecision::mapText(*decision, [](const QString& t) { return t; });
        check(mapped == *decision, "mapping with the identity changes nothing");
        const AgentRequest request(QStringLiteral("q"));
        const auto resolved = AgentDecision::resolvingScreenAnswer(*decision, request);
        check(resolved == *decision || decision->kind == Case::answerHere,
            "only screen answers are resolved");
    }

    if (const auto plain = AgentDecision::plainBody(stripped))
        check(!plain->isEmpty() && *plain == plain->trimmed(), "a plain body is trimmed text");

    const auto references = AgentReference::parse(reply);
    check(references.size() <= 3, "at most three references");
    for (size_t i = 0; i < references.size(); ++i) {
        const auto& reference = references[i];
        check(!reference.text.isEmpty() && reference.text == reference.text.trimmed(),
            "a reference text is trimmed and not empty");
        for (size_t j = 0; j < i; ++j)
            check(references[j].text != reference.text, "reference texts are distinct");
        if (reference.box) {
            const auto& box = *reference.box;
            check(box.top >= 0 && box.left >= 0 && box.bottom <= 1000 && box.right <= 1000
                    && box.top < box.bottom && box.left < box.right && box.screen >= 1,
                "a box lies on its screenshot");
        }
    }

    if (reply.size() <= patternLimit) {
        const IcuRegex& marker = AgentPrompt::needsScreenPattern();
        const bool patternFound = marker.contains(reply);
        check(patternFound == found, "the marker is found where the pattern finds it");
        if (patternFound)
            check(marker.replaceAll(reply, QStringLiteral(" ")).trimmed() == stripped,
                "the marker is stripped as the pattern strips it");

        QStringList patternTexts;
        for (const auto& match : AgentPrompt::refPattern().allMatches(reply)) {
            const QString text = AgentPrompt::decodeEntities(match.captured(2)).trimmed();
            if (!text.isEmpty() && !patternTexts.contains(text) && patternTexts.size() < 3)
                patternTexts.append(text);
        }
        QStringList texts;
        for (const auto& reference : references)
            texts.append(reference.text);
        check(texts == patternTexts, "references are those the pattern finds");
    }
    return violations;
}

} // namespace lumavert::fuzz
