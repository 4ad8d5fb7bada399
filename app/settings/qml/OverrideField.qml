import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// One override: its title, a monospaced field with the default as placeholder, and a warning.
Column {
    id: row

    property string title
    property string placeholder
    property string text
    property string warning
    signal edited(string text)

    width: parent ? parent.width : 480
    spacing: 4
    topPadding: 10
    bottomPadding: 10

    Item {
        x: 16
        width: row.width - 32
        height: 26

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            text: row.title
        }
        TextField {
            id: field
            objectName: "field"
            anchors.right: parent.right
            width: 320
            height: 26
            leftPadding: 8
            rightPadding: 8
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font.family: Typography.mono.family
            font.pixelSize: 12
            color: Tokens.ink
            selectionColor: Tokens.selection
            Accessible.name: row.title
            text: row.text
            onTextEdited: row.edited(text)
            background: Rectangle {
                radius: 10
                color: Tokens.canvas
                border.color: field.activeFocus ? Tokens.primary : Tokens.hairline
                border.width: field.activeFocus ? 1 : 0.5
            }

            Text {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 16
                visible: field.text.length === 0
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.family: Typography.mono.family
                font.pixelSize: 12
                color: Tokens.ink3
                text: row.placeholder
                Accessible.ignored: true
            }
        }
    }
    Row {
        objectName: "warning"
        anchors.right: parent.right
        anchors.rightMargin: 16
        visible: row.warning !== ""
        spacing: 4

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.triangle.fill"
            size: 12
            color: Tokens.danger
        }
        Text {
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.danger
            text: row.warning
        }
    }
}
