import QtQuick
import Lumavert.Ui

// The rounded search box above a library list; the page owns the text and filters by it.
Item {
    id: field

    property string prompt
    property string text
    // Every keystroke, and the clear button, report the new text at once.
    signal edited(string text)

    implicitWidth: 280
    implicitHeight: 34

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Tokens.surface
        border.width: 1
        border.color: Tokens.hairline
    }
    Icon {
        id: glass
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        size: 14
        name: "magnifyingglass"
        color: Tokens.ink3
    }
    TextInput {
        id: input
        objectName: "searchInput"
        anchors.left: glass.right
        anchors.leftMargin: 6
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: clear.visible ? 6 : 10
        anchors.verticalCenter: parent.verticalCenter
        text: field.text
        font: Typography.body
        color: Tokens.ink
        selectionColor: Tokens.selection
        selectedTextColor: Tokens.ink
        clip: true
        selectByMouse: true
        Accessible.name: field.prompt
        onTextEdited: field.edited(text)

        Text {
            objectName: "placeholder"
            visible: input.text === ""
            anchors.verticalCenter: parent.verticalCenter
            text: field.prompt
            textFormat: Text.PlainText
            font: Typography.body
            color: Tokens.ink3
        }
    }
    Item {
        id: clear
        objectName: "clearButton"
        visible: field.text !== ""
        width: 16
        height: 16
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        activeFocusOnTab: true
        Keys.onSpacePressed: field.edited("")
        Keys.onReturnPressed: field.edited("")
        Keys.onEnterPressed: field.edited("")
        FocusMark {}
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Clear the search")
        Accessible.onPressAction: field.edited("")

        Icon {
            anchors.centerIn: parent
            size: 14
            name: "xmark.circle.fill"
            color: Tokens.ink3
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            onClicked: field.edited("")
        }
    }
}
