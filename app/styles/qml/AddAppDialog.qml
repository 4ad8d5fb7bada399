import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// Picks one installed application to add to a category.
Popup {
    id: dialog

    // The installed applications (an InstalledAppList: appId, name, icon), narrowed as the
    // search changes.
    property var apps: null
    property string chosenId: ""
    signal accepted(string id)

    modal: true
    focus: true
    width: 420
    height: 460
    padding: 20
    anchors.centerIn: Overlay.overlay
    onOpened: { chosenId = ""; search.text = ""; search.forceActiveFocus() }

    background: Rectangle {
        radius: 14
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }

    Column {
        anchors.fill: parent
        spacing: 12

        Text {
            text: qsTr("Add an app")
            textFormat: Text.PlainText
            font: Typography.sized(16, Font.DemiBold)
            color: Tokens.ink
        }
        TextField {
            id: search
            objectName: "appSearch"
            width: parent.width
            placeholderText: qsTr("Search")
            onTextChanged: if (dialog.apps) dialog.apps.filter = text
        }
        ListView {
            id: list
            objectName: "appList"
            width: parent.width
            height: parent.height - y - buttons.height - 12
            clip: true
            model: dialog.apps
            delegate: Rectangle {
                id: row
                required property string appId
                required property string name
                required property string icon

                width: list.width
                height: 36
                radius: 8
                color: dialog.chosenId === row.appId ? Tokens.selection : "transparent"

                Row {
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Image {
                        width: 24
                        height: 24
                        source: row.icon
                        sourceSize: Qt.size(48, 48)
                        fillMode: Image.PreserveAspectFit
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.name
                        textFormat: Text.PlainText
                        font: Typography.body
                        color: Tokens.ink
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: dialog.chosenId = row.appId
                    onDoubleClicked: { dialog.accepted(row.appId); dialog.close() }
                }
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 8
            QuietButton {
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "addButton"
                text: qsTr("Add")
                enabled: dialog.chosenId !== ""
                onClicked: { dialog.accepted(dialog.chosenId); dialog.close() }
            }
        }
    }
}
