#include "app/styles/TourScript.h"

#include "core/meetings/Meeting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumavert {

QList<TourScript::Line> TourScript::pair(
    const QStringList& texts, const QList<std::pair<double, double>>& times)
{
    QList<Line> lines;
    for (qsizetype i = 0; i < std::min(texts.size(), times.size()); ++i)
        lines.append({ texts[i], times[i].first, times[i].second });
    return lines;
}

const TourScript& TourScript::english()
{
    static const TourScript script = [] {
        TourScript s;
        s.language = Language::english;
        s.speaker = QStringLiteral("Maya");
        s.audio = QStringLiteral("tour-call-en");
        s.lines = pair(
            { QStringLiteral("Hi! Thanks for joining. Quick update on the launch before we start."),
                QStringLiteral("Sign-ups reached twelve hundred this week. That's about thirty "
                               "percent more than last week."),
                QStringLiteral("Most of them came from the new landing page, so we're keeping it."),
                QStringLiteral("One problem, though. About half of new users stop at the "
                               "permissions step."),
                QStringLiteral("I'd like to test a shorter version next week. I'll have the "
                               "design ready by Tuesday."),
                QStringLiteral("Could you check the onboarding emails and send me your notes by "
                               "Thursday?"),
                QStringLiteral("And let's decide on pricing in Friday's meeting, with the whole "
                               "team."),
                QStringLiteral("That's all from me. Thanks!") },
            { { 0.1, 3.8 }, { 5.0, 9.8 }, { 10.4, 13.2 }, { 14.1, 18.6 }, { 19.2, 23.1 },
                { 23.9, 27.0 }, { 27.5, 30.7 }, { 31.4, 32.9 } });
        s.missedAfter = 5;
        s.missed = QStringLiteral(
            "Maya said sign-ups reached 1,200 this week, about 30% more than last week, mostly "
            "from the new landing page, which stays. About half of new users stop at the "
            "permissions step, so Maya will design a shorter one by Tuesday.");
        s.title = QStringLiteral("Launch update with Maya");
        s.summary = QStringLiteral(
            "Maya shared the launch numbers: 1,200 sign-ups this week, about 30% more than last "
            "week, mostly from the new landing page. About half of new users stop at the "
            "permissions step, so a shorter version will be tested next week. Pricing will be "
            "decided with the whole team on Friday.");
        s.keyPoints = { QStringLiteral("1,200 sign-ups this week, up about 30%."),
            QStringLiteral("Most sign-ups came from the new landing page."),
            QStringLiteral("About half of new users stop at the permissions step.") };
        s.decisions = { QStringLiteral("Keep the new landing page.") };
        s.actionItems = { QStringLiteral(
                              "Maya: Have the shorter permissions design ready by Tuesday"),
            QStringLiteral("You: Check the onboarding emails and send notes to Maya by Thursday"),
            QStringLiteral("Team: Decide on pricing in Friday's meeting") };
        s.openQuestions = { QStringLiteral("What should the pricing be?") };
        return s;
    }();
    return script;
}

const TourScript& TourScript::persian()
{
    static const TourScript script = [] {
        TourScript s;
        s.language = Language::persian;
        s.speaker = QStringLiteral("مایا");
        s.audio = QStringLiteral("tour-call-fa");
        s.lines = pair(
            { QStringLiteral("سلام! ممنون که اومدی. قبل از شروع، یه خبر کوتاه دربارهی لانچ."),
                QStringLiteral("ثبتنامها این هفته به هزار و دویست رسید. یعنی حدود سی درصد بیشتر "
                               "از هفتهی قبل."),
                QStringLiteral("بیشترشون از صفحهی جدید سایت اومدن، پس همون رو نگه میداریم."),
                QStringLiteral("ولی یه مشکل هست. حدود نصف کاربرای جدید توی مرحلهی دسترسیها "
                               "متوقف میشن."),
                QStringLiteral("میخوام هفتهی بعد یه نسخهی کوتاهترش رو تست کنیم. طرحش رو تا "
                               "سهشنبه آماده میکنم."),
                QStringLiteral("میتونی ایمیلهای آنبوردینگ رو بررسی کنی و تا پنجشنبه نظرت رو برام "
                               "بفرستی؟"),
                QStringLiteral("دربارهی قیمتگذاری هم بیا جمعه توی جلسه با کل تیم تصمیم بگیریم."),
                QStringLiteral("از طرف من همین بود. ممنون!") },
            { { 0.1, 5.3 }, { 6.3, 12.3 }, { 12.9, 17.1 }, { 18.0, 24.7 }, { 25.2, 30.8 },
                { 31.7, 36.9 }, { 37.3, 41.9 }, { 42.8, 44.9 } });
        s.missedAfter = 5;
        s.missed = QStringLiteral(
            "مایا گفت ثبتنامها این هفته به ۱٬۲۰۰ رسید، حدود ۳۰٪ بیشتر از هفتهی قبل، و بیشترشان از "
            "صفحهی جدید سایت آمدهاند که نگه داشته میشود. حدود نصف کاربران جدید در مرحلهی دسترسیها "
            "متوقف میشوند، پس مایا تا سهشنبه طرح کوتاهتری آماده میکند.");
        s.title = QStringLiteral("خبرهای لانچ از مایا");
        s.summary = QStringLiteral(
            "مایا آمار لانچ را گفت: ۱٬۲۰۰ ثبتنام در این هفته، حدود ۳۰٪ بیشتر از هفتهی قبل، "
            "بیشترشان "
            "از صفحهی جدید سایت. حدود نصف کاربران جدید در مرحلهی دسترسیها متوقف میشوند، پس هفتهی "
            "بعد نسخهی کوتاهتری آزمایش میشود. دربارهی قیمتگذاری جمعه با کل تیم تصمیم گرفته میشود.");
        s.keyPoints = { QStringLiteral("۱٬۲۰۰ ثبتنام در این هفته، حدود ۳۰٪ بیشتر."),
            QStringLiteral("بیشتر ثبتنامها از صفحهی جدید سایت آمدهاند."),
            QStringLiteral("حدود نصف کاربران جدید در مرحلهی دسترسیها متوقف میشوند.") };
        s.decisions = { QStringLiteral("صفحهی جدید سایت نگه داشته میشود.") };
        s.actionItems = { QStringLiteral("مایا: طرح کوتاهتر مرحلهی دسترسیها تا سهشنبه"),
            QStringLiteral("شما: بررسی ایمیلهای آنبوردینگ و فرستادن نظر به مایا تا پنجشنبه"),
            QStringLiteral("تیم: تصمیم دربارهی قیمتگذاری در جلسهی جمعه") };
        s.openQuestions = { QStringLiteral("قیمتگذاری چه باشد؟") };
        return s;
    }();
    return script;
}

void TourScript::writeTranscript(Meeting& record) const
{
    record.transcript.clear();
    for (const Segment& segment : segments())
        record.transcript.push_back({ segment.speaker, segment.text, segment.start });
}

void TourScript::writeNotes(Meeting& record) const
{
    record.title = title;
    record.summary = summary;
    record.keyPoints = keyPoints;
    record.decisions = decisions;
    record.actionItems = actionItems;
    record.openQuestions = openQuestions;
    record.notesLanguage = rawValue(language);
    record.status = Meeting::Status::ready();
}

QString TourScript::rawValue(Language language)
{
    return language == Language::persian ? QStringLiteral("fa") : QStringLiteral("en");
}

std::optional<TourScript::Language> TourScript::languageFromRaw(const QString& raw)
{
    if (raw == QLatin1String("en"))
        return Language::english;
    if (raw == QLatin1String("fa"))
        return Language::persian;
    return std::nullopt;
}

QList<TourScript::Segment> TourScript::segments() const
{
    QList<Segment> list;
    for (const Line& line : lines)
        list.append({ speaker, line.text, line.start });
    return list;
}

std::optional<QString> TourScript::audioPath() const
{
    const QString relative = QStringLiteral("lumavert/Tour/") + audio + QStringLiteral(".m4a");
    const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (!found.isEmpty())
        return found;
    return std::nullopt;
}

} // namespace lumavert
