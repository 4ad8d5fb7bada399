import QtQuick
import Lumavert.Ui

// Shown while a downloaded update waits; opens What's New for it.
Item {
    id: row

    signal activated()

    implicitWidth: 200
    implicitHeight: 30
    activeFocusOnTab: true
    Keys.onSpacePressed: row.activated()
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Update ready. Opens what's new.")
    Accessible.onPressAction: row.activated()

    Rectangle {
        objectName: "rowFill"
        anchors.fill: parent
        radius: 8
        color: Tokens.alpha(Tokens.primaryContainer, mouse.containsMouse ? 1 : 0.8)
    }
    Item {
        width: 20
        height: 20
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        Icon {
            anchors.centerIn: parent
            size: 15
            name: "arrow.down.circle.fill"
            color: Tokens.onPrimaryContainer
        }
    }
    Text {
        x: 40
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Update ready")
        textFormat: Text.PlainText
        font: Typography.sized(13, Font.DemiBold)
        color: Tokens.onPrimaryContainer
    }
    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 11
        name: "chevron.right"
        color: Tokens.onPrimaryContainer
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
