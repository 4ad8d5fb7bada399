#include "app/writing/settings/WritingToolsTexts.h"

#include <QUuid>

namespace lumavert::WritingToolsTexts {

QList<WritingTool> pageTools()
{
    return { WritingTool::checkGrammar, WritingTool::magicFix, WritingTool::rewrite,
        WritingTool::changeTone, WritingTool::translate, WritingTool::emojify,
        WritingTool::summarize, WritingTool::explain, WritingTool::reply };
}

QString toolDetail(WritingTool tool)
{
    switch (tool.value()) {
    case WritingTool::checkGrammar:
        return QStringLiteral("Fixes spelling, grammar and punctuation. Nothing else changes.");
    case WritingTool::magicFix:
        return QStringLiteral("Fixes mistakes and awkward wording.");
    case WritingTool::rewrite:
        return QStringLiteral("Says it another way.");
    case WritingTool::changeTone:
        return QStringLiteral("Warmer, firmer, more professional…");
    case WritingTool::translate:
        return QStringLiteral("Into 70+ languages, Persian and Dari included.");
    case WritingTool::emojify:
        return QStringLiteral("Adds a few emoji that fit. Nothing else changes.");
    case WritingTool::summarize:
        return QStringLiteral("The main points.");
    case WritingTool::explain:
        return QStringLiteral("Tells you what a message means.");
    case WritingTool::reply:
        return QStringLiteral("Writes a reply in your voice.");
    case WritingTool::concise:
    case WritingTool::expand:
    case WritingTool::continueText:
    case WritingTool::instruct:
        break;
    }
    return {};
}

Sample toolSample(WritingTool tool)
{
    switch (tool.value()) {
    case WritingTool::checkGrammar:
        return { QStringLiteral("their going to send it tomorow"),
            QStringLiteral("They're going to send it tomorrow.") };
    case WritingTool::magicFix:
        return { QStringLiteral("so basically i wanted to ask if maybe we can meet"),
            QStringLiteral("I wanted to ask if we can meet.") };
    case WritingTool::rewrite:
        return { QStringLiteral("Thanks for the quick reply."),
            QStringLiteral("Thank you for getting back to me so fast.") };
    case WritingTool::changeTone:
        return { QStringLiteral("Send me the file."),
            QStringLiteral("Could you send me the file when you get a chance?") };
    case WritingTool::translate:
        // "See you tomorrow!" in Persian, with a zero-width non-joiner inside its second word.
        return { QStringLiteral("See you tomorrow!"),
            QString::fromUtf8("\u0641\u0631\u062F\u0627 \u0645\u06CC\u200C\u0628\u06CC\u0646\u0645"
                              "\u062A!") };
    case WritingTool::emojify:
        return { QStringLiteral("Happy birthday! Have a great day"),
            QString::fromUtf8("Happy birthday! \U0001F389 Have a great day \U0001F382") };
    case WritingTool::summarize:
        return { std::nullopt,
            QStringLiteral("- Launch moves to Thursday\n- Sam owns the slides") };
    case WritingTool::explain:
        return { std::nullopt,
            QStringLiteral("They're asking whether you can pay the invoice this week.") };
    case WritingTool::reply:
        return { std::nullopt, QStringLiteral("Thursday works for me. See you at 10!") };
    case WritingTool::concise:
    case WritingTool::expand:
    case WritingTool::continueText:
    case WritingTool::instruct:
        break;
    }
    return {};
}

const QList<CustomTool>& starterTemplates()
{
    static const QList<CustomTool> templates = [] {
        const auto make = [](const char* name, const char* symbol, const char* instruction) {
            return CustomTool { QUuid::createUuid(), QString::fromUtf8(name),
                QString::fromUtf8(instruction), {}, QString::fromUtf8(symbol) };
        };
        return QList<CustomTool> {
            make("Client update", "envelope",
                "Turn my notes into my weekly update email to a client: what's done, what's "
                "next, what I need from them."),
            make("Meeting follow-up", "person.2",
                "Turn my notes into a short follow-up message after a meeting: thanks, what we "
                "agreed, next steps with owners."),
            make("LinkedIn post", "megaphone",
                "Turn my thoughts into a LinkedIn post in my voice: a strong first line, short "
                "paragraphs, at most two hashtags."),
            make("Invoice reminder", "doc.text",
                "Turn my notes into a polite payment reminder: which invoice, the amount, when it "
                "was due, how to pay."),
        };
    }();
    return templates;
}

CustomTool blankTool()
{
    return CustomTool { QUuid::createUuid(), {}, {}, {}, QStringLiteral("sparkles") };
}

QString talkKeyName(HotkeyKey key)
{
    return shortName(key);
}

QString doubleTapKeys(WritingToolsTrigger trigger)
{
    switch (trigger) {
    case WritingToolsTrigger::doubleTapRightOption:
        return QStringLiteral("Alt Alt");
    case WritingToolsTrigger::doubleTapRightCommand:
        return QStringLiteral("Super Super");
    case WritingToolsTrigger::shortcutOnly:
        return QStringLiteral("Shortcut");
    }
    return {};
}

QString openKey(const QString& shortcutText, WritingToolsTrigger trigger)
{
    return shortcutText.isEmpty() ? doubleTapKeys(trigger) : shortcutText;
}

QString numberKey(int number)
{
    return QStringLiteral("Ctrl+") + QString::number(number);
}

} // namespace lumavert::WritingToolsTexts
