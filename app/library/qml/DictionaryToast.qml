import QtQuick
import Lumavert.Ui

// What just happened on the dictionary page, with "Undo" after a removal. A screen reader
// hears it as an alert.
Item {
    id: toast

    property string message
    property bool hasUndo: false
    signal undo()

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 16
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    GlassSurface {
        anchors.fill: parent
        glassStyle: "regular"
        radius: height / 2
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        Text {
            objectName: "toastMessage"
            anchors.verticalCenter: parent.verticalCenter
            text: toast.message
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
        }
        Text {
            objectName: "toastUndo"
            visible: toast.hasUndo
            anchors.verticalCenter: parent.verticalCenter
            text: "Undo"
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.primary
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: toast.undo()
            activeFocusOnTab: true
            Keys.onSpacePressed: toast.undo()
            Keys.onReturnPressed: toast.undo()
            FocusMark {}
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                onClicked: toast.undo()
            }
        }
    }
}
