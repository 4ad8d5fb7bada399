import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// The microphone group of the settings: which microphone is in use, the menu to fix one, and
// the order in which automatic choice prefers them.
Column {
    id: page

    property QtObject model
    property string dragging: ""

    readonly property color amber: Tokens.dark ? Qt.rgba(1, 211 / 255, 64 / 255, 1)
                                               : Qt.rgba(144 / 255, 86 / 255, 0, 1)

    spacing: 0

    Item {
        id: header
        objectName: "header"
        width: page.width
        implicitHeight: headerRow.implicitHeight + 24
        Accessible.role: Accessible.Grouping

        Row {
            id: headerRow
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 12

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 14
                color: Tokens.primaryContainer
                Accessible.ignored: true

                Icon {
                    anchors.centerIn: parent
                    name: page.model && page.model.hasCurrent ? "mic" : "mic.slash"
                    size: 16
                    color: page.model && page.model.hasCurrent ? Tokens.onPrimaryContainer
                                                                : page.amber
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - menu.width - 2 * parent.spacing
                spacing: 2

                Text {
                    objectName: "title"
                    width: parent.width
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink
                    text: page.model ? page.model.title : ""
                }
                Text {
                    objectName: "explanation"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                    text: page.model ? page.model.explanation : ""
                }
            }
            MicrophoneMenu {
                id: menu
                objectName: "microphoneMenu"
                anchors.verticalCenter: parent.verticalCenter
                model: page.model
            }
        }
    }

    Rectangle {
        visible: order.visible
        x: 16
        width: page.width - 16
        height: 0.5
        color: Tokens.hairline
    }

    Column {
        id: order
        objectName: "order"
        visible: page.model !== null && page.model.orderShown
        x: 16
        width: page.width - 32
        topPadding: 12
        bottomPadding: 12
        spacing: 8

        Item {
            width: parent.width
            implicitHeight: Math.max(orderText.implicitHeight, follow.implicitHeight)

            Column {
                id: orderText
                width: parent.width - (follow.visible ? follow.width + 8 : 0)
                spacing: 2

                Text {
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink
                    text: qsTr("Order")
                }
                Text {
                    objectName: "orderHint"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                    text: page.model && page.model.rankingEmpty
                        ? qsTr("Drag a mic to the top to always prefer it when it's connected.")
                        : qsTr("Drag to change the order.")
                }
            }
            AbstractButton {
                id: follow
                objectName: "followSystem"
                anchors.right: parent.right
                anchors.top: parent.top
                visible: page.model !== null && !page.model.rankingEmpty
                text: qsTr("Follow my computer")
                hoverEnabled: true
                Accessible.name: text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Forget the order and use whatever input your computer picks")
                contentItem: Text {
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.primary
                    text: follow.text
                }
                background: null
                onClicked: page.model.followSystem()
            }
        }

        Item {
            id: list
            width: parent.width
            implicitHeight: rowsColumn.implicitHeight

            // Drags are followed here, below the rows: a row is rebuilt when the order reloads,
            // and a drag must outlive it.
            MouseArea {
                id: dragArea
                objectName: "dragArea"
                anchors.fill: parent
                preventStealing: true
                cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor

                function uidAt(y) {
                    for (let i = 0; i < rowsRepeater.count; ++i) {
                        const item = rowsRepeater.itemAt(i)
                        if (item && y >= item.y && y < item.y + item.height + rowsColumn.spacing)
                            return item.row.uid
                    }
                    return ""
                }

                onPressed: function(mouse) { page.dragging = uidAt(mouse.y) }
                onPositionChanged: function(mouse) {
                    const target = uidAt(mouse.y)
                    if (page.dragging !== "" && target !== "" && target !== page.dragging)
                        page.model.moveOnto(page.dragging, target)
                }
                onReleased: page.dragging = ""
                onCanceled: page.dragging = ""
            }

            Column {
                id: rowsColumn
                width: parent.width
                spacing: 4

                Repeater {
                    id: rowsRepeater
                    objectName: "rows"
                    model: page.model ? page.model.rows : []

                    delegate: MicrophoneRankRow {
                        required property var modelData
                        width: rowsColumn.width
                        row: modelData
                        count: rowsRepeater.count
                        micModel: page.model
                        highlighted: page.dragging === modelData.uid
                    }
                }
            }
        }
    }
}
