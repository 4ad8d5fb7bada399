import QtQuick
import Lumavert.Ui

// The names the user stopped from being spelling hints, each a chip that gives it back. A row
// made with no names stays empty and listens to nothing.
Item {
    id: row

    property QtObject pane
    property var blocked: []
    readonly property bool listening: blocked.length > 0

    width: parent ? parent.width : implicitWidth
    visible: blocked.length > 0
    implicitHeight: visible ? column.implicitHeight : 0
    Component.onCompleted: blocked = pane.blockedNames()

    Connections {
        target: row.listening ? row.pane : null
        function onSettingChanged() { row.blocked = row.pane.blockedNames() }
    }

    Column {
        id: column
        x: 16
        width: parent.width - 32
        bottomPadding: 12
        spacing: 4

        Text {
            text: qsTr("Never use these names")
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.DemiBold)
            color: Tokens.ink2
        }
        Flow {
            width: parent.width
            spacing: 6

            Repeater {
                model: row.blocked

                Rectangle {
                    objectName: "chip-" + modelData
                    width: chip.implicitWidth + 16
                    height: chip.implicitHeight + 6
                    radius: height / 2
                    color: Tokens.group
                    Accessible.onPressAction: { row.pane.unblock(modelData); row.blocked = row.pane.blockedNames() }
                    activeFocusOnTab: true
                    Keys.onSpacePressed: { row.pane.unblock(modelData); row.blocked = row.pane.blockedNames() }
                    Keys.onReturnPressed: { row.pane.unblock(modelData); row.blocked = row.pane.blockedNames() }
                    Keys.onEnterPressed: { row.pane.unblock(modelData); row.blocked = row.pane.blockedNames() }
                    FocusMark {}
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Use “%1” as a hint again").arg(modelData)

                    Row {
                        id: chip
                        anchors.centerIn: parent
                        spacing: 4

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "xmark"
                            size: 9
                            color: Tokens.ink2
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            row.pane.unblock(modelData)
                            row.blocked = row.pane.blockedNames()
                        }
                    }
                }
            }
        }
    }
}
