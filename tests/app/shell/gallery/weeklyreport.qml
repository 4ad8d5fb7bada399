import QtQuick
import Lumavert.Shell

WeeklyReportView {
    width: 820
    height: 700
    model: reportModel
}
