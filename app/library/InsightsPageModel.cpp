#include "app/library/InsightsPageModel.h"

#include "app/news/InsightsModel.h"
#include "core/insights/InsightsShareCard.h"
#include "core/insights/InsightsTile.h"
#include "core/insights/StatFormat.h"
#include "platform/Clock.h"

#include <QLocale>

#include <cmath>

namespace lumavert {
namespace {

// The deck of one report, made when the sheet is shown.
class ReportDeck final : public InsightsShareSheetModel::Deck
{
public:
    ReportDeck(InsightsReport report, Clock& clock)
        : m_report(std::move(report))
        , m_clock(clock)
    {
    }

    std::vector<InsightsShareSheetModel::Entry> cards() override
    {
        std::vector<InsightsShareSheetModel::Entry> entries;
        for (const InsightsShareCard& card :
            InsightsShareCard::cards(m_report, m_clock.now(), InsightsCalendar::current())) {
            InsightsShareSheetModel::Entry entry;
            entry.kind = InsightsShareCard::rawValue(card.kind);
            entry.card.headline = card.headline;
            entry.card.period = card.period;
            entry.card.hero = card.hero;
            entry.card.heroLabel = card.heroLabel;
            for (const InsightsShareCard::Row& row : card.rows)
                entry.card.rows.push_back({ row.label, row.value, row.fraction });
            entry.fileName = card.fileName;
            entry.shareText = card.shareText;
            entries.push_back(std::move(entry));
        }
        return entries;
    }

private:
    InsightsReport m_report;
    Clock& m_clock;
};

QString amountOf(double seconds)
{
    return StatFormat::duration(seconds).value_or(QStringLiteral("Under a minute"));
}

QString daysText(int days)
{
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QVariantMap segment(const QString& legend, double fraction, double position)
{
    return { { QStringLiteral("legend"), legend }, { QStringLiteral("fraction"), fraction },
        { QStringLiteral("position"), position } };
}

} // namespace

InsightsPageModel::InsightsPageModel(InsightsModel& model, Services services, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_services(std::move(services))
{
    connect(&m_model, &InsightsModel::loaded, this, &InsightsPageModel::rebuild);
    connect(&m_model, &InsightsModel::periodChanged, this, &InsightsPageModel::rebuild);
    connect(&m_model, &InsightsModel::sharingChanged, this, &InsightsPageModel::followSharing);
    rebuild();
    followSharing();
}

InsightsPageModel::~InsightsPageModel() = default;

QString InsightsPageModel::leadLine(const InsightsReport& report, const InsightsCalendar& calendar)
{
    switch (report.period) {
    case InsightsPeriod::week:
        return QStringLiteral("This week, Lumavert gave you back");
    case InsightsPeriod::month:
        return QStringLiteral("This month, Lumavert gave you back");
    case InsightsPeriod::allTime:
        break;
    }
    if (!report.since)
        return QStringLiteral("Lumavert gave you back");
    const QDate day = calendar.day(*report.since);
    return QStringLiteral("Since you started in ")
        + QLocale().standaloneMonthName(day.month(), QLocale::LongFormat)
        + QStringLiteral(", Lumavert gave you back");
}

QString InsightsPageModel::footerLine(const InsightsReport& report)
{
    if (report.totalWords < 1)
        return {};
    QString line = QStringLiteral("All time: ") + StatFormat::words(report.totalWords)
        + QStringLiteral(" dictated");
    if (report.books >= 0.1) {
        const double rounded = std::round(report.books * 10) / 10;
        const bool whole = rounded == std::floor(rounded);
        line += QStringLiteral(", about ") + QLocale().toString(rounded, 'f', whole ? 0 : 1)
            + (report.books == 1 ? QStringLiteral(" book") : QStringLiteral(" books"));
    }
    return line + QLatin1Char('.');
}

QString InsightsPageModel::hourText(
    int hour, const QDateTime& now, const InsightsCalendar& calendar)
{
    QDateTime at = calendar.at(calendar.day(now), QTime(hour, 0));
    if (!at.isValid())
        at = now;
    const QLocale locale;
    const QTime local = at.toTimeZone(calendar.zone).time();
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const bool twelveHour = format.contains(QLatin1String("AP"), Qt::CaseInsensitive);
    return twelveHour ? locale.toString(local, QStringLiteral("h AP"))
                      : locale.toString(local, QStringLiteral("HH"));
}

QVariantMap InsightsPageModel::viewOf(const InsightsReport& report, const QDateTime& now,
    const InsightsCalendar& calendar, bool placeholder)
{
    QVariantMap view;
    view[QStringLiteral("placeholder")] = placeholder;
    view[QStringLiteral("empty")] = !placeholder && report.isEmpty();
    view[QStringLiteral("lead")] = leadLine(report, calendar);

    // The hero: the time given back, then what of it came from where.
    const double total = report.saved.dictation + report.saved.written + report.saved.edits;
    view[QStringLiteral("amount")] = amountOf(total);
    const std::optional<QString> notes = StatFormat::duration(report.notesSeconds);
    view[QStringLiteral("sentenceLead")]
        = notes ? QStringLiteral("of typing, and turned ") : QStringLiteral("of typing.");
    view[QStringLiteral("sentenceFigure")] = notes.value_or(QString());
    view[QStringLiteral("sentenceTail")] = notes
        ? QStringLiteral(" of calls and recordings into notes you didn't have to write.")
        : QString();
    QVariantList breakdown;
    if (total >= 60) {
        const std::pair<QString, std::pair<double, double>> parts[] = {
            { QStringLiteral("Dictation"), { report.saved.dictation, 0.0 } },
            { QStringLiteral("Replies & emails written"), { report.saved.written, 0.5 } },
            { QStringLiteral("Edits & rewrites"), { report.saved.edits, 1.0 } },
        };
        for (const auto& [label, part] : parts) {
            const auto [seconds, position] = part;
            if (seconds < 30)
                continue;
            breakdown.append(segment(
                label + QLatin1Char(' ') + StatFormat::duration(seconds).value_or(QString()),
                total < 1 ? 0 : seconds / total, position));
        }
    }
    view[QStringLiteral("breakdown")] = breakdown;

    QVariantList tiles;
    for (const InsightsTile& tile : InsightsTile::tiles(report))
        tiles.append(QVariantMap { { QStringLiteral("title"), tile.title },
            { QStringLiteral("symbol"), tile.symbol }, { QStringLiteral("value"), tile.value },
            { QStringLiteral("caption"), tile.caption }, { QStringLiteral("lines"), tile.lines } });
    view[QStringLiteral("tiles")] = tiles;

    QVariantList apps;
    for (const InsightsReport::AppShare& app : report.apps)
        apps.append(QVariantMap { { QStringLiteral("name"), app.name },
            { QStringLiteral("bundleID"), app.bundleID.value_or(QString()) },
            { QStringLiteral("fraction"), app.fraction },
            { QStringLiteral("percent"), InsightsShareCard::percent(app.fraction) } });
    view[QStringLiteral("apps")] = apps;

    QVariantList weeks;
    for (const auto& week : report.heatmap) {
        QVariantList days;
        for (const std::optional<int>& level : week)
            days.append(level ? *level : -1);
        weeks.append(QVariant(days));
    }
    view[QStringLiteral("heatmap")] = weeks;

    QVariantList figures;
    const auto figure = [&figures](const QString& value, const QString& label) {
        figures.append(
            QVariantMap { { QStringLiteral("value"), value }, { QStringLiteral("label"), label } });
    };
    if (report.currentStreak >= 1)
        figure(daysText(report.currentStreak), QStringLiteral("in a row"));
    if (report.longestStreak >= 1)
        figure(daysText(report.longestStreak), QStringLiteral("best streak"));
    if (report.busiestHour)
        figure(hourText(*report.busiestHour, now, calendar), QStringLiteral("your busiest hour"));
    view[QStringLiteral("figures")] = figures;

    int named = 0;
    for (const InsightsReport::LanguageShare& language : report.languages)
        named += language.tag != QLatin1String("other") ? 1 : 0;
    view[QStringLiteral("showLanguages")] = named > 1;
    QVariantList languages;
    const int count = int(report.languages.size());
    for (int i = 0; i < count; ++i) {
        const InsightsReport::LanguageShare& language = report.languages[size_t(i)];
        languages.append(segment(
            language.name + QLatin1Char(' ') + InsightsShareCard::percent(language.fraction),
            language.fraction, double(i) / double(std::max(count - 1, 1))));
    }
    view[QStringLiteral("languages")] = languages;

    QVariantList phrases;
    for (const InsightsReport::Phrase& phrase : report.phrases)
        phrases.append(QVariantMap { { QStringLiteral("wrong"), phrase.wrong },
            { QStringLiteral("right"), phrase.right }, { QStringLiteral("count"), phrase.count } });
    view[QStringLiteral("phrases")] = phrases;
    view[QStringLiteral("footer")] = footerLine(report);
    return view;
}

QString InsightsPageModel::period() const
{
    return rawValue(m_model.period());
}

void InsightsPageModel::setPeriod(const QString& raw)
{
    if (const std::optional<InsightsPeriod> period = insightsPeriod(raw))
        m_model.setPeriod(*period);
}

QVariantList InsightsPageModel::periods() const
{
    QVariantList list;
    for (const InsightsPeriod period : allInsightsPeriods)
        list.append(QVariantMap { { QStringLiteral("raw"), rawValue(period) },
            { QStringLiteral("title"), title(period) } });
    return list;
}

bool InsightsPageModel::shareEnabled() const
{
    const std::optional<InsightsReport> report = m_model.report(m_model.period());
    return report && !report->isEmpty();
}

void InsightsPageModel::shown()
{
    if (!m_model.input())
        m_model.reload();
}

void InsightsPageModel::share()
{
    if (shareEnabled())
        m_model.setSharing(m_model.period());
}

void InsightsPageModel::rebuild()
{
    const QDateTime now
        = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc();
    const InsightsCalendar calendar = InsightsCalendar::current();
    const InsightsPeriod period = m_model.period();
    if (const std::optional<InsightsReport> report = m_model.report(period))
        m_view = viewOf(*report, now, calendar, false);
    else
        m_view = viewOf(InsightsReport::build(InsightsInput::empty(), period, now, calendar), now,
            calendar, true);
    emit viewChanged();
}

void InsightsPageModel::followSharing()
{
    const std::optional<InsightsPeriod> sharing = m_model.sharing();
    if (!sharing) {
        if (m_sheet) {
            // The view lets go of the sheet before it goes.
            std::unique_ptr<InsightsShareSheetModel> closing = std::move(m_sheet);
            emit sheetChanged();
            closing.release()->deleteLater();
        }
        return;
    }
    if (m_sheet)
        return;
    const QDateTime now
        = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc();
    InsightsReport report = m_model.report(*sharing).value_or(
        InsightsReport::build(InsightsInput::empty(), *sharing, now, InsightsCalendar::current()));
    InsightsShareSheetModel::Services services;
    services.deck = std::make_shared<ReportDeck>(
        std::move(report), m_services.clock ? *m_services.clock : Clock::system());
    services.pasteboard = m_services.pasteboard;
    services.dialogs = m_services.dialogs;
    services.clock = m_services.clock;
    services.palette = ShareCardPalette::current();
    m_sheet = std::make_unique<InsightsShareSheetModel>(std::move(services));
    connect(m_sheet.get(), &InsightsShareSheetModel::doneRequested, this,
        [this] { m_model.setSharing(std::nullopt); });
    emit sheetChanged();
}

} // namespace lumavert
