import QtQuick
import Lumavert.Ui

// A single-line field of an entry sheet: an optional caption, its own placeholder, and focus
// on first showing when asked. Without a caption it is announced by its placeholder.
Column {
    id: field

    property string placeholder
    property alias text: input.text
    property string label
    property bool autofocus: false
    readonly property bool focused: input.activeFocus
    readonly property Item input: input
    signal submitted()

    spacing: 4

    function takeFocus() { input.forceActiveFocus() }

    Text {
        objectName: "sheetFieldLabel"
        visible: field.label !== ""
        text: field.label
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.DemiBold)
        color: Tokens.ink2
    }
    Item {
        width: parent.width
        height: 36
        SheetFieldBackground {
            anchors.fill: parent
            focused: input.activeFocus
        }
        TextInput {
            id: input
            objectName: "sheetFieldInput"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            selectionColor: Tokens.selection
            selectByMouse: true
            clip: true
            Accessible.role: Accessible.EditableText
            activeFocusOnTab: true
            Accessible.name: field.label !== "" ? field.label : field.placeholder
            onAccepted: field.submitted()
            Text {
                objectName: "sheetFieldPlaceholder"
                visible: input.text === ""
                anchors.verticalCenter: parent.verticalCenter
                text: field.placeholder
                textFormat: Text.PlainText
                font: input.font
                color: Tokens.ink3
                Accessible.ignored: true
            }
        }
    }
    Component.onCompleted: if (autofocus) Qt.callLater(field.takeFocus)
}
