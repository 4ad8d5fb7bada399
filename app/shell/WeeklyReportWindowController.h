#pragma once

#include "app/shell/WeeklyReportModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace lumavert {

class WindowHost;

// The weekly report window, made for a report and destroyed when closed.
class WeeklyReportWindowController : public QObject
{
    Q_OBJECT
public:
    explicit WeeklyReportWindowController(WindowHost& host, QObject* parent = nullptr);

    // `html` is the report's own page, every outside value in it escaped by its maker;
    // `printable` the same pieces for the window's text document and the PDF.
    void show(const QString& reportKey, const QString& html, const QString& printable = {});
    QQuickWindow* window() const { return m_window; }
    WeeklyReportModel& model() { return m_model; }

private:
    WindowHost& m_host;
    WeeklyReportModel m_model;
    QPointer<QQuickWindow> m_window;
};

} // namespace lumavert
