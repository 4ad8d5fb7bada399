#include "core/writing/StarterSkills.h"

namespace lumavert::StarterSkills {

const QList<Skill>& all()
{
    static const QList<Skill> skills {
        { QStringLiteral("starter.linkedin-post"), QStringLiteral("LinkedIn post"),
            QStringLiteral("Posts and comments on LinkedIn"),
            { QStringLiteral("linkedin.com"), QStringLiteral("com.linkedin.LinkedIn") },
            { QStringLiteral("linkedin"), QStringLiteral("post") },
            QStringLiteral(
                "Open with one line that makes someone stop scrolling: a result, a number, or a "
                "plain surprising fact. Then short paragraphs of one or two sentences, with a "
                "blank line between them. Concrete over clever: what happened, what you learned, "
                "who it helps. No buzzwords (\"excited to announce\", \"game-changer\"), no more "
                "than two emoji, at most three hashtags at the very end. End with a question or a "
                "clear next step. A comment is two or three sentences that add something, never "
                "just praise.") },
        { QStringLiteral("starter.parent-email"), QStringLiteral("Parent email"),
            QStringLiteral("A teacher writing to parents or guardians"), {},
            { QStringLiteral("parent"), QStringLiteral("parents"), QStringLiteral("guardian") },
            QStringLiteral(
                "Warm and clear, for a parent reading on a phone. Start with the child's name and "
                "the one thing they need to know. Be specific: what happened, what the school is "
                "doing, and exactly what you ask of them, with a date if there is one. No jargon "
                "or acronyms; short sentences. Praise is specific (\"Maya read a whole chapter "
                "aloud today\"). Close with how to reach you. Never put another child's name or "
                "private details in it.") },
        { QStringLiteral("starter.patient-letter"), QStringLiteral("Patient letter"),
            QStringLiteral("A clinician writing to a patient"), {},
            { QStringLiteral("patient"), QStringLiteral("patients") },
            QStringLiteral(
                "Plain language a patient understands (no Latin, explain any medical word in a "
                "few words). Lead with what matters to them: the result or decision, then what "
                "happens next and when. Medicines: name, dose, how often, for how long, exactly "
                "as given; never add or change one. Say when to get help urgently and who to "
                "call. Calm and kind, never alarming; no diagnosis beyond what was said.") },
        { QStringLiteral("starter.follow-up"), QStringLiteral("Polite follow-up"),
            QStringLiteral("Nudging someone who hasn't answered"), {},
            { QStringLiteral("follow up"), QStringLiteral("follow-up"), QStringLiteral("remind"),
                QStringLiteral("reminder"), QStringLiteral("nudge") },
            QStringLiteral(
                "Friendly and short: three or four sentences. Refer to the earlier message by its "
                "subject or date, make one clear ask, and offer to make it easy (\"happy to jump "
                "on a call\", \"a yes or no is fine\"). Give a gentle date if there is one. Never "
                "guilt-trip or sound annoyed; no \"just following up\" opener.") },
        { QStringLiteral("starter.pitch-one-liner"), QStringLiteral("Pitch one-liner"),
            QStringLiteral("One line that says what a company does"), {},
            { QStringLiteral("pitch"), QStringLiteral("one-liner"), QStringLiteral("one liner"),
                QStringLiteral("tagline") },
            QStringLiteral(
                "One sentence, under 20 words: who it's for, what it does for them, and why it's "
                "different. Pattern: \"[Product] helps [specific people] [do a concrete thing] "
                "[without the usual pain]\". No buzzwords (\"AI-powered platform\", "
                "\"revolutionize\", \"seamless\"); a smart 12-year-old should get it. Offer the "
                "best one first, then two alternatives on new lines if they asked for options.") },
    };
    return skills;
}

} // namespace lumavert::StarterSkills
