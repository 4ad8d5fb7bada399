import QtQuick
import Lumavert.Ui
import Lumavert.Library

// The main window's left column: the sections in a scrolling list, and a fixed foot below it.
Rectangle {
    id: sidebar

    // A MainWindowModel and a StatusCardModel.
    property QtObject model
    property QtObject statusCard
    // Optional: the "Things to try" checklist, which its own area provides.
    property Component checklist
    // Optional: the InsightsModel, whose ready weekly report the insights row announces.
    property QtObject insights: null

    color: Tokens.group

    Flickable {
        id: list
        objectName: "sectionList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: foot.top
        contentHeight: rows.height + 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rows
            y: 4
            x: 8
            width: list.width - 16
            spacing: 2

            Repeater {
                model: sidebar.model ? sidebar.model.sidebarRows : []

                Column {
                    width: rows.width

                    Text {
                        objectName: "groupHeader"
                        visible: modelData.headerAbove
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 16
                        bottomPadding: 4
                        text: qsTr("Make it yours")
                        textFormat: Text.PlainText
                        font: Typography.caption
                        color: Tokens.ink3
                    }
                    SidebarRow {
                        objectName: "row_" + modelData.raw
                        width: rows.width
                        title: modelData.title
                        symbol: modelData.symbol
                        selectedSymbol: modelData.selectedSymbol
                        selected: sidebar.model.selection === modelData.raw
                        onActivated: sidebar.model.select(modelData.raw)
                    }
                }
            }
        }
    }
    Column {
        id: foot
        objectName: "foot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.bottomMargin: 12
        spacing: 2

        Loader {
            width: foot.width
            active: sidebar.checklist !== null
            sourceComponent: sidebar.checklist
        }
        SidebarUpdateRow {
            objectName: "updateRow"
            width: foot.width
            visible: sidebar.model && sidebar.model.updateReady
            onActivated: sidebar.model.openUpdate()
        }
        InsightsSidebarRow {
            objectName: "row_insights"
            width: foot.width
            insights: sidebar.insights
            selected: sidebar.model && sidebar.model.selection === "insights"
            onSelectRequested: sidebar.model.select("insights")
        }
        SidebarFootRow {
            objectName: "settingsRow"
            width: foot.width
            title: qsTr("Settings")
            icon: "gearshape"
            onActivated: sidebar.model.openSettings("")
        }
        SidebarHelpMenu {
            width: foot.width
            onShowShortcuts: sidebar.model.openSettings("shortcuts")
            onShowSetup: sidebar.model.showSetup()
        }
        Item { width: 1; height: 6 }
        SidebarStatusCard {
            objectName: "statusCard"
            width: foot.width
            model: sidebar.statusCard
        }
    }
}
