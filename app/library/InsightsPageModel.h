#pragma once

#include "app/library/InsightsShareSheetModel.h"
#include "core/insights/InsightsCalendar.h"
#include "core/insights/InsightsInput.h"
#include "core/insights/InsightsReport.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace lumavert {

class Clock;
class FileDialogs;
class InsightsModel;
class Pasteboard;

// The insights page over the shared insights model: the chosen period, its report laid out as
// texts and figures for the views, and the share sheet while one is open. Main thread.
class InsightsPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY viewChanged)
    Q_PROPERTY(QVariantList periods READ periods CONSTANT)
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool shareEnabled READ shareEnabled NOTIFY viewChanged)
    Q_PROPERTY(QObject* sheet READ sheet NOTIFY sheetChanged)

public:
    struct Services
    {
        Clock* clock = nullptr;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<FileDialogs> dialogs;
    };

    InsightsPageModel(InsightsModel& model, Services services, QObject* parent = nullptr);
    ~InsightsPageModel() override;

    // The page's content for a report: texts, lists and flags the views bind to. A
    // placeholder is drawn faded while the period's report is still loading.
    static QVariantMap viewOf(const InsightsReport& report, const QDateTime& now,
        const InsightsCalendar& calendar, bool placeholder);
    // "This week, Lumavert gave you back" and the like.
    static QString leadLine(const InsightsReport& report, const InsightsCalendar& calendar);
    // "All time: 12,480 words dictated, about 0.2 books."; empty without words.
    static QString footerLine(const InsightsReport& report);
    // The hour alone, as the user's locale writes a time: "3 PM", "15".
    static QString hourText(int hour, const QDateTime& now, const InsightsCalendar& calendar);

    QString period() const;
    void setPeriod(const QString& raw);
    QVariantList periods() const;
    QVariantMap view() const { return m_view; }
    bool shareEnabled() const;
    QObject* sheet() const { return m_sheet.get(); }

    // The page is shown: the first load starts when nothing was loaded yet.
    Q_INVOKABLE void shown();
    // Opens the share sheet of the period shown.
    Q_INVOKABLE void share();

signals:
    void viewChanged();
    void sheetChanged();

private:
    void rebuild();
    void followSharing();

    InsightsModel& m_model;
    Services m_services;
    QVariantMap m_view;
    std::unique_ptr<InsightsShareSheetModel> m_sheet;
};

} // namespace lumavert
