import QtQuick
import Lumavert.Ui

// Where an answer came from: web pages as a row of small chips, or the user's own items as a
// short list of rows that open them in the app. At most three, then a count of the rest.
Item {
    id: chips

    property QtObject panel
    property var sources: []
    readonly property var shown: panel ? panel.sourceChips(sources) : ({ local: false, rows: [], more: 0 })
    readonly property bool any: shown.rows.length > 0

    objectName: "sourceChips"
    implicitHeight: any ? (shown.local ? localList.implicitHeight : chipRow.implicitHeight) + 2 : 0
    visible: any

    function symbolOf(kind) {
        return kind === "local" ? "doc.text" : kind === "app" ? "plus.circle" : "globe"
    }

    Column {
        id: localList
        objectName: "localSources"
        y: 2
        width: parent.width
        spacing: 4
        visible: chips.shown.local

        Repeater {
            model: chips.shown.local ? chips.shown.rows : []
            delegate: Rectangle {
                id: localRow
                required property var modelData
                objectName: "localSource"
                width: localList.width
                height: 26
                radius: 8
                color: Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
                border.width: 0.6
                border.color: Tokens.floatingInk(0.16)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.onPressAction: chips.panel.openLocal(localRow.modelData.url)
                activeFocusOnTab: true
                Keys.onSpacePressed: chips.panel.openLocal(localRow.modelData.url)
                Keys.onReturnPressed: chips.panel.openLocal(localRow.modelData.url)
                FocusMark {}

                Row {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "doc.text"; size: 11; color: Tokens.floatingInk(0.78) }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: localRow.width - 60
                        text: localRow.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Typography.sized(11.5, Font.Medium)
                        color: Tokens.floatingInk(0.78)
                    }
                }
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.up.right"
                    size: 10
                    color: Tokens.floatingInk(0.6)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: chips.panel.openLocal(localRow.modelData.url)
                }
            }
        }
        Text {
            objectName: "moreSources"
            leftPadding: 8
            visible: chips.shown.more > 0
            text: "and " + chips.shown.more + " more"
            textFormat: Text.PlainText
            font: Typography.sized(11, Font.Medium)
            color: Tokens.floatingInk(0.6)
        }
    }

    Row {
        id: chipRow
        objectName: "webSources"
        y: 2
        spacing: 6
        visible: !chips.shown.local

        Repeater {
            model: chips.shown.local ? [] : chips.shown.rows
            delegate: Rectangle {
                id: chip
                required property var modelData
                objectName: "sourceChip"
                width: Math.min(150, chipContent.implicitWidth + 16)
                height: 22
                radius: 11
                clip: true
                color: Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
                border.width: 0.6
                border.color: Tokens.floatingInk(0.16)
                Accessible.role: Accessible.Link
                Accessible.name: modelData.title
                Accessible.onPressAction: chips.panel.openSource(chip.modelData.url)
                activeFocusOnTab: true
                Keys.onSpacePressed: chips.panel.openSource(chip.modelData.url)
                Keys.onReturnPressed: chips.panel.openSource(chip.modelData.url)
                // Inside the edge: the chip clips what is drawn past it.
                FocusMark { inset: 0 }

                Row {
                    id: chipContent
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: chips.symbolOf(chip.modelData.kind); size: 10; color: Tokens.floatingInk(0.78) }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 150 - 16 - 14)
                        text: chip.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Typography.sized(11, Font.Medium)
                        color: Tokens.floatingInk(0.78)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: chips.panel.openSource(chip.modelData.url)
                }
            }
        }
        Rectangle {
            objectName: "moreChip"
            visible: chips.shown.more > 0
            width: moreText.implicitWidth + 16
            height: 22
            radius: 11
            color: Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
            border.width: 0.6
            border.color: Tokens.floatingInk(0.16)
            Text {
                id: moreText
                anchors.centerIn: parent
                text: "+" + chips.shown.more
                textFormat: Text.PlainText
                font: Typography.sized(11, Font.Medium)
                color: Tokens.floatingInk(0.78)
            }
        }
    }
}
