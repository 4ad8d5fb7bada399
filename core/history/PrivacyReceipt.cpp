#include "core/history/PrivacyReceipt.h"

#include <algorithm>

namespace lumavert::PrivacyReceipt {
namespace {

const QString arrow = QStringLiteral(" → ");

QString plural(int n, const QString& singular)
{
    return QString::number(n) + QLatin1Char(' ') + singular
        + (n == 1 ? QString() : QStringLiteral("s"));
}

// The registrable domain of the public Gemini endpoint (generativelanguage.googleapis.com).
const QString geminiDomain = QStringLiteral("googleapis.com");

QString timesSuffix(const SentItem& item)
{
    if (item.times < 2)
        return {};
    return QStringLiteral(" (sent %1 times)").arg(item.times);
}

QString headline(const SentItem& item, const QLocale& locale)
{
    const QString service = serviceName(item.host);
    const QString searched
        = item.searched.value_or(false) ? QStringLiteral(" (with Google Search)") : QString();
    const QString times = timesSuffix(item);
    switch (item.kind) {
    case SentItem::Kind::audioStream:
        return QStringLiteral("Your audio") + arrow + service
            + QStringLiteral(", streamed while you spoke") + times;
    case SentItem::Kind::audioUpload:
        return QStringLiteral("Your audio") + arrow + service + QStringLiteral(", uploaded")
            + times;
    case SentItem::Kind::text:
        break;
    }
    if (item.purpose.startsWith(QStringLiteral("voice edit"))) {
        return QStringLiteral("Your selected text (") + wordCount(item.selectionWords)
            + QStringLiteral(") and what you said") + arrow + service
            + QStringLiteral(", to edit it") + searched + times;
    }
    if (item.purpose.startsWith(QStringLiteral("agent"))) {
        const QString selection = item.selectionWords < 1
            ? QString()
            : QStringLiteral(" and your selected text (") + wordCount(item.selectionWords)
                + QLatin1Char(')');
        return QStringLiteral("What you said (") + wordCount(item.textWords) + QLatin1Char(')')
            + selection + arrow + service + QStringLiteral(", for Lumavert to act on") + searched
            + times;
    }
    return QStringLiteral("The text (") + wordCount(item.textWords) + QLatin1Char(')') + arrow
        + service + QStringLiteral(", to ") + purposeText(item.purpose, locale) + searched + times;
}

struct Flags
{
    bool hintsWent = false;
    bool screenWent = false;
    bool screenshotsWent = false;
    bool identityWent = false;
};

void appendDetails(const SentItem& item, const QLocale& locale, QStringList& out, Flags& flags)
{
    const QString with = QStringLiteral("  with ");
    if (item.vocabularyTerms > 0)
        out << with + QString::number(item.vocabularyTerms)
                + QStringLiteral(" spelling words from Words");
    if (item.hints && !item.hints->isEmpty()) {
        out << with + hintsPhrase(*item.hints, item.hintSources);
        flags.hintsWent = true;
    } else if (item.windowNames > 0) {
        out << with + plural(item.windowNames, QStringLiteral("spelling hint"))
                + QStringLiteral(" from the window");
        flags.hintsWent = true;
    }
    if (item.spellingPairs > 0)
        out << with + plural(item.spellingPairs, QStringLiteral("spelling rule"));
    if (item.screenChars && *item.screenChars > 0) {
        out << with + locale.toString(*item.screenChars)
                + QStringLiteral(" characters of text from the window (the conversation and around "
                                 "your cursor)");
        flags.screenWent = true;
    }
    if (item.windowTitle.value_or(false)) {
        out << QStringLiteral("  with the app's name and window title");
        flags.screenWent = true;
    }
    if (item.screenshots && *item.screenshots > 0) {
        if (*item.screenshots == 1)
            out << QStringLiteral("  with a screenshot of your screen (never saved)");
        else
            out << QStringLiteral("  with screenshots of your %1 screens (never saved)")
                       .arg(*item.screenshots);
        flags.screenshotsWent = true;
    }
    if (item.kind != SentItem::Kind::text && item.selectionWords > 0)
        out << QStringLiteral("  with your selected text (") + wordCount(item.selectionWords)
                + QLatin1Char(')');
    if (item.appIdentifier)
        out << QStringLiteral("  with the app's identifier");
    if (item.appIdentifier || item.signedIn)
        flags.identityWent = true;
}

Lines normalLines(const DictationReceipt& receipt, const AudioKept& audio, const QLocale& locale)
{
    Lines result;
    Flags flags;
    for (const SentItem& item : receipt.items) {
        result.sent << headline(item, locale);
        appendDetails(item, locale, result.sent, flags);
    }
    if (flags.identityWent)
        result.sent << QStringLiteral("  signed in as you");
    if (receipt.partial)
        result.sent << QStringLiteral(
            "Earlier sends of this dictation weren't recorded (it was made before receipts).");

    if (!flags.screenWent && !flags.screenshotsWent)
        result.kept << (flags.hintsWent ? QStringLiteral("Window text (only the hints went)")
                                        : QStringLiteral("Window text"));
    result.kept << QStringLiteral("Clipboard");
    const bool titleWent = std::any_of(receipt.items.begin(), receipt.items.end(),
        [](const SentItem& item) { return item.windowTitle.value_or(false); });
    if (!flags.identityWent && !titleWent)
        result.kept << QStringLiteral("App name");
    result.kept << audioLine(audio);
    result.kept << QStringLiteral("This history");
    return result;
}

} // namespace

Lines lines(
    const std::optional<DictationReceipt>& receipt, const AudioKept& audio, const QLocale& locale)
{
    if (receipt && receipt->onDevice)
        return offlineLines(receipt->items, audio);
    if (!receipt || receipt->items.empty())
        return {
            { QStringLiteral(
                "No receipt: this dictation was made before Lumavert recorded what it sends.") },
            {}
        };
    return normalLines(*receipt, audio, locale);
}

QString serviceName(const QString& host)
{
    if (host == geminiDomain || host.endsWith(QLatin1Char('.') + geminiDomain))
        return QStringLiteral("Google Gemini");
    if (host.contains(QStringLiteral("lumavert")))
        return QStringLiteral("Lumavert's servers");
    return host;
}

QString wordCount(int count)
{
    return plural(count, QStringLiteral("word"));
}

QString purposeText(const QString& purpose, const QLocale& locale)
{
    QStringList phrases;
    for (const QString& piece : purpose.split(QLatin1Char('+'), Qt::SkipEmptyParts))
        phrases << purposePhrase(piece);
    if (phrases.isEmpty())
        return {};
    // The C locale joins with bare commas; the phrases are English, so they take English "and".
    const QLocale lists = locale.language() == QLocale::C
        ? QLocale(QLocale::English, QLocale::UnitedStates)
        : locale;
    return lists.createSeparatedList(phrases);
}

QString purposePhrase(const QString& purpose)
{
    static const std::pair<const char*, const char*> phrases[] = {
        { "translate", "write it in another language" },
        { "chat language", "tell which language you write in this chat" },
        { "organize", "lay out your prompt" },
        { "polish", "polish it" },
        { "ask", "answer your question" },
        { "reply", "write your reply" },
        { "dictated reply", "write a reply to the message" },
    };
    for (const auto& [piece, phrase] : phrases) {
        if (purpose == QLatin1String(piece))
            return QString::fromLatin1(phrase);
    }
    return purpose;
}

QString hintsPhrase(const QStringList& hints, const std::optional<QStringList>& sources)
{
    QStringList places;
    for (qsizetype i = 0; i < hints.size(); ++i) {
        const QString tag
            = sources && i < sources->size() ? sources->at(i) : QStringLiteral("title");
        QString place;
        if (tag == QLatin1String("field"))
            place = QStringLiteral("what you're writing");
        else if (tag == QLatin1String("window"))
            place = QStringLiteral("this window");
        else if (tag == QLatin1String("calendar"))
            place = QStringLiteral("your calendar");
        else if (tag == QLatin1String("code"))
            place = QStringLiteral("the open project");
        else if (tag == QLatin1String("title"))
            place = QStringLiteral("the window title");
        else
            place = QStringLiteral("the window");
        if (!places.contains(place))
            places << place;
    }
    return plural(int(hints.size()), QStringLiteral("spelling hint")) + QStringLiteral(" from ")
        + places.join(QStringLiteral(" and "));
}

QString audioLine(const AudioKept& audio)
{
    switch (audio.kind) {
    case AudioKept::Case::forDays:
        return QStringLiteral("Recording (deleted in ") + plural(audio.days, QStringLiteral("day"))
            + QLatin1Char(')');
    case AudioKept::Case::untilDeleted:
        return QStringLiteral("Recording (until you delete it)");
    case AudioKept::Case::notKept:
        return QStringLiteral("No recording kept");
    case AudioKept::Case::deleted:
        return QStringLiteral("Recording deleted");
    }
    return {};
}

Lines offlineLines(const std::vector<SentItem>& items, const AudioKept& audio)
{
    QStringList services;
    for (const SentItem& item : items) {
        if (item.kind == SentItem::Kind::text)
            continue;
        const QString name = serviceName(item.host);
        if (!services.contains(name))
            services << name;
    }
    std::sort(services.begin(), services.end());

    Lines result;
    for (const QString& service : services)
        result.sent << QStringLiteral("Tried to send your audio to ") + service
                + QStringLiteral(", but the connection failed");
    if (result.sent.isEmpty())
        result.sent << QStringLiteral(
            "Nothing was sent: there was no internet, so this was typed on your computer");
    result.kept = QStringList { QStringLiteral("Typed with on-device speech"),
        QStringLiteral("Window text"), QStringLiteral("Clipboard"), QStringLiteral("App name"),
        audioLine(audio), QStringLiteral("This history") };
    return result;
}

} // namespace lumavert::PrivacyReceipt
