import QtQuick
import Lumavert.Ui
import Lumavert.App

// The sidebar's way to the insights page. While a weekly report waits it shows a "Weekly
// report" badge with a passing light, and a click opens that report instead of the page.
Item {
    id: row

    // The InsightsModel; null shows the plain row.
    property QtObject insights
    property bool selected: false
    // The user wants the page.
    signal selectRequested()

    readonly property bool reportReady: insights !== null && insights.hasReadyReport
    property bool hovering: mouse.containsMouse

    function activate() {
        if (row.reportReady)
            row.insights.openWeeklyReport()
        else
            row.selectRequested()
    }

    implicitWidth: 200
    height: 28
    activeFocusOnTab: true
    Keys.onSpacePressed: row.activate()
    Keys.onReturnPressed: row.activate()
    Keys.onEnterPressed: row.activate()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: reportReady ? "Insights, weekly report ready" : "Insights"
    Accessible.selected: selected
    Accessible.onPressAction: row.activate()

    Rectangle {
        objectName: "rowFill"
        anchors.fill: parent
        radius: 8
        color: row.selected ? Tokens.selection
            : row.hovering ? Tokens.alpha(Tokens.selection, 0.6) : "transparent"
    }
    Item {
        width: 20
        height: 20
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        Icon {
            objectName: "rowIcon"
            anchors.centerIn: parent
            size: 13
            name: "chart.bar.xaxis"
            color: row.selected ? Tokens.primary : Tokens.ink2
        }
    }
    Text {
        objectName: "rowTitle"
        x: 12 + 20 + 8
        anchors.verticalCenter: parent.verticalCenter
        text: "Insights"
        textFormat: Text.PlainText
        font: Typography.sized(13, Font.Normal)
        color: row.selected ? Tokens.ink : Tokens.ink2
    }
    Loader {
        id: badge
        objectName: "weeklyBadge"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        // Made anew each time a report becomes ready; it fades out when the report is opened.
        active: row.reportReady || opacity > 0
        opacity: row.reportReady ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
        sourceComponent: Theme.reduceMotion ? plainBadge : movingBadge
    }
    Component {
        id: plainBadge
        Text {
            objectName: "badgeText"
            text: "Weekly report"
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.DemiBold)
            color: Tokens.primary
        }
    }
    Component {
        id: movingBadge
        PassingLight {
            objectName: "badgeLight"
            width: implicitWidth
            height: implicitHeight
            text: "Weekly report"
            font: Typography.sized(12, Font.DemiBold)
            textColor: Tokens.primary
            color: Tokens.onPrimaryContainer
            Accessible.name: text
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activate()
    }
}
